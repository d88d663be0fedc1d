#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CarLimits.h"
#include "core/CheckedNumber.h"
#include "game/vehicles/CarFixture.h"
#include "platform/physics/AnimatedBody.h"

namespace car_test {
namespace {

// One attribute of the car's parameter tree: the element's path and the
// attribute's name.
struct Field {
    const char* path;
    const char* attribute;
};

struct RangeCase {
    std::string name;
    std::vector<Field> fields;
    const char* value;
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

// An element of a description and what it holds, written as XML.
struct Element {
    std::string name;
    std::string attributes;
    std::vector<Element> children;

    Element& Child(const std::string& childName) {
        for (Element& child : children) {
            if (child.name == childName) {
                return child;
            }
        }
        return children.emplace_back(Element{childName, {}, {}});
    }

    // The element at the path below this one, made where missing.
    Element& At(const std::string& path) {
        const size_t cut = path.find('/');
        Element& child = Child(path.substr(0, cut));
        return cut == std::string::npos ? child : child.At(path.substr(cut + 1));
    }

    std::string Xml() const {
        std::string text = "<" + name + attributes + ">";
        for (const Element& child : children) {
            text += child.Xml();
        }
        return text + "</" + name + ">";
    }
};

// The description that gives every field the value (the report's values
// need the speed element's angle).
std::string Description(const RangeCase& c) {
    Element document;
    document.At("physics/params/speed").attributes = R"( angle="0.5")";
    for (const Field& field : c.fields) {
        document.At(field.path).attributes += std::string(" ") + field.attribute + "=\"" + c.value + "\"";
    }
    std::string text;
    for (const Element& top : document.children) {
        text += top.Xml();
    }
    return text;
}

// The lightest car a mesh file can give, on flat ground over Bullet, driven
// at full throttle into a turn for two seconds of passes of the physics
// service.
class CarParameterRanges : public CarTest, public testing::WithParamInterface<RangeCase> {
protected:
    CarParameterRanges() : CarTest(true) {}

    void SetUp() override {
        kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
        ground->AddGeometry()->SetBoxSize(2000.0f, 2000.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0.0f, 0.0f, -1.0f});
    }

    // False at the first of two seconds of passes that leaves the car's
    // centre outside the box from lowest to highest, and as wide as the
    // world.
    bool StaysWithin(const CPPlayer& car, float lowest, float highest) {
        DeltaTime = 1.0f / 60.0f;
        for (int pass = 0; pass < 120; ++pass) {
            Car(car).SetDrive(1.0f, 0.3f);
            physics_->Update();
            const kit::Vec3 p = Body(car).GetPos();
            if (!(std::fabs(p.x) < kFarthest && std::fabs(p.y) < kFarthest && p.z > lowest && p.z < highest)) {
                ADD_FAILURE() << "pass " << pass << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
                return false;
            }
        }
        return true;
    }
};

TEST_P(CarParameterRanges, ARefusedValueIsLoggedAndTheCarKeepsToTheGround) {
    const RangeCase& c = GetParam();
    const CPRefPtr<CPPlayer> car = MakeVehicle(Description(c), false, {0.0f, 0.0f, 1.5f}, CPPhysicData::kLightestBody);
    for (const Field& field : c.fields) {
        const std::string place = "entry \"" + std::string(field.path) + "\", field \"" + field.attribute + "\"";
        EXPECT_TRUE(log_.Contains("car.xml, " + place)) << place;
    }
    EXPECT_TRUE(StaysWithin(*car, 0.0f, 5.0f)) << "on the ground";
}

const Field kFields[] = {
    {"physics/geometry/wheels", "x"},
    {"physics/geometry/wheels", "y"},
    {"physics/geometry/wheels", "length"},
    {"physics/geometry/wheels", "radius"},
    {"physics/geometry/wheels", "front_min_radius"},
    {"physics/geometry/wheels", "back_min_radius"},
    {"physics/geometry/wheels", "width"},
    {"physics/params/wheels", "spring1"},
    {"physics/params/wheels", "spring2"},
    {"physics/params/wheels", "damping"},
    {"physics/params/speed", "max_front_speed"},
    {"physics/params/speed", "max_rear_speed"},
    {"physics/params/acceleration", "accel_front"},
    {"physics/params/acceleration", "speed_back"},
    {"physics/params/acceleration", "front"},
    {"physics/params/acceleration", "back"},
    {"physics/params/acceleration", "brake"},
    {"physics/params/friction", "front"},
    {"physics/params/friction", "back"},
    {"physics/params/friction", "slide"},
    {"physics/params/inertion", "yaw"},
    {"physics/params/inertion", "pitch"},
    {"camera", "fov_div"},
};

// "physics/params/wheels" and "spring1" give "ParamsWheelsSpring1".
std::string CaseName(const Field& field) {
    std::string name;
    bool upper = true;
    const std::string path = std::string(field.path).substr(std::string(field.path).rfind("physics/", 0) == 0 ? 8 : 0);
    for (const char ch : path + "/" + field.attribute) {
        if (ch == '/' || ch == '_') {
            upper = true;
        } else {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        }
    }
    return name;
}

std::vector<RangeCase> RangeCases() {
    const std::pair<const char*, const char*> values[] = {
        {"Huge", "1e38"}, {"HugeNegative", "-1e30"}, {"NotANumber", "nan"}};
    std::vector<RangeCase> cases;
    for (const Field& field : kFields) {
        for (const auto& [kind, value] : values) {
            cases.push_back({CaseName(field) + kind, {field}, value});
        }
    }
    cases.push_back({"FrictionAndAccelerationHuge",
                     {{"physics/params/friction", "front"},
                      {"physics/params/friction", "back"},
                      {"physics/params/acceleration", "front"},
                      {"physics/params/acceleration", "back"}},
                     "1e38"});
    cases.push_back({"SpringsAndDampingOfAHeavyCar",
                     {{"physics/params/wheels", "spring1"},
                      {"physics/params/wheels", "spring2"},
                      {"physics/params/wheels", "damping"}},
                     "20000"});
    cases.push_back({"WheelRadiusZero", {{"physics/geometry/wheels", "radius"}}, "0"});
    cases.push_back({"SlideAboveOne", {{"physics/params/friction", "slide"}}, "1.5"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fields, CarParameterRanges, testing::ValuesIn(RangeCases()),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

class CarParameterLimits : public CarParameterRanges {};

// Every value at the end of its range at once, as a car of four wheels
// takes them: the lightest car stays in the world.
TEST_F(CarParameterLimits, TheLargestValuesTogetherKeepTheLightestCarInTheWorld) {
    const CPRefPtr<CPPlayer> car =
        MakeVehicle(cartest::kEveryLimit, false, {0.0f, 0.0f, 1.5f}, CPPhysicData::kLightestBody);
    EXPECT_FALSE(log_.Contains("car.xml, entry")) << "nothing refused";
    EXPECT_EQ(Car(*car).GetParams().damping, 303.75f);
    EXPECT_TRUE(StaysWithin(*car, -kFarthest, kFarthest));
}

}  // namespace
}  // namespace car_test
