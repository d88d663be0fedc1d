#include "game/vehicles/CarParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

#include <tinyxml.h>

#include "core/CheckedNumber.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"

namespace {

// What a physics step carries. A body of mass m on springs of stiffness k
// and dampers of rate c (all its wheels together), stepped in steps of h,
// stays stable while (k h^2 + 2 c h) / m < 4. On the lightest body the
// suspension keeps to nine tenths of that, a tenth of it for the springs;
// the car then keeps what its own body turning on its wheels carries.
constexpr double kStepsPerSecond = 150.0;
static_assert(static_cast<float>(1.0 / kStepsPerSecond) == CPPhysics::kStep);
constexpr double kStep = 1.0 / kStepsPerSecond;
constexpr double kStableShare = 0.9 * 4.0 * CPPhysicData::kLightestBody;
constexpr double kSuspensionStiffness = 0.1 * kStableShare / (kStep * kStep);
constexpr double kSuspensionDamping = 0.9 * kStableShare / (2.0 * kStep);
// A car's parts (its wheels' mounts, lines and drawn offsets) lie within
// this of its centre.
constexpr double kCarReach = 5.0;
// The wheels' spin divides by the radius.
constexpr double kSmallestWheel = 0.01;
// Side grip pushes and turns the car by a fixed amount each step whichever
// way it slides; far beyond this it rocks the lightest car off its wheels.
constexpr double kMostGrip = 10000.0;
// Ten times the default drive: the lightest car's top speed stays near 300
// units a second, two units a step, within its own length.
constexpr double kMostAcceleration = 1000.0;

constexpr NumberRange kAnyReach{-kCarReach, kCarReach};
constexpr NumberRange kReach{0.0, kCarReach};
constexpr NumberRange kWheelRadius{kSmallestWheel, kCarReach};
constexpr NumberRange kGrip{0.0, kMostGrip};
constexpr NumberRange kAcceleration{0.0, kMostAcceleration};
constexpr NumberRange kShare{0.0, 1.0};
// The torques the grip and the drive exert at the contact points, scaled.
constexpr NumberRange kTorqueShare{-1.0, 1.0};
constexpr NumberRange kSpeed{0.0, kFarthest};
constexpr NumberRange kAmount{0.0, kMostAmount};

constexpr const char* kOutcome = "the car keeps its value so far";

// The first child of each name in turn; a missing step or one that is no
// element ends the path.
const TiXmlElement* Path(const TiXmlDocument& document, std::initializer_list<const char*> names) {
    const TiXmlNode* node = &document;
    for (const char* name : names) {
        const TiXmlNode* const child = node->FirstChild(name);
        if (child == nullptr || child->ToElement() == nullptr) {
            return nullptr;
        }
        node = child;
    }
    return node->ToElement();
}

// NaN stays NaN; a number beyond a float's range is infinite.
float AsFloat(double number) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return std::isnan(number) || std::fabs(number) <= kLargest ? static_cast<float>(number)
                                                                : std::copysign(HUGE_VALF, static_cast<float>(number));
}

// One element of the tree and where it lies, for the log.
class Entry {
public:
    Entry(const TiXmlDocument& document, std::string_view file, std::initializer_list<const char*> names)
        : element_(Path(document, names)), file_(file) {
        for (const char* name : names) {
            path_ += path_.empty() ? name : std::string("/") + name;
        }
    }

    const TiXmlElement* Element() const { return element_; }

    // An absent attribute, or one that is no number, leaves value as it is;
    // so does a number out of range, with a log line.
    bool Read(const char* name, const NumberRange& range, float& value) const {
        double read = 0.0;
        if (element_ == nullptr || element_->QueryDoubleAttribute(name, &read) != TIXML_SUCCESS ||
            !CheckNumber(AsFloat(read), range, {file_, path_, name, kOutcome})) {
            return false;
        }
        value = static_cast<float>(read);
        return true;
    }

private:
    const TiXmlElement* element_;
    std::string_view file_;
    std::string path_;
};

void ReadWheelCount(const Entry& wheels, int32_t& count) {
    double value = 0.0;
    if (wheels.Element() != nullptr && wheels.Element()->QueryDoubleAttribute("count", &value) == TIXML_SUCCESS &&
        std::isfinite(value)) {
        count = static_cast<int32_t>(std::clamp(std::trunc(value), 0.0, double{CarParameters::kMaxWheels}));
    }
}

void ReadFixed(const TiXmlElement* element, CarParameters& params) {
    const char* const text = element != nullptr ? element->Attribute("fixed") : nullptr;
    if (text == nullptr) {
        return;
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    params.fixedAtMinimum = lower == "min";
    params.fixedAtMaximum = lower == "max";
}

void ReadGeometry(const TiXmlDocument& document, std::string_view file, CarParameters& params) {
    const Entry wheels(document, file, {"physics", "geometry", "wheels"});
    ReadWheelCount(wheels, params.wheelCount);
    wheels.Read("x", kAnyReach, params.sensorInset);
    wheels.Read("y", kAnyReach, params.sensorHeight);
    wheels.Read("length", kReach, params.suspensionLength);
    wheels.Read("radius", kWheelRadius, params.wheelRadius);
    wheels.Read("front_min_radius", kAnyReach, params.frontMinOffset);
    wheels.Read("back_min_radius", kAnyReach, params.rearMinOffset);
    wheels.Read("width", kReach, params.width);
    ReadFixed(wheels.Element(), params);
}

// The suspension's share of each wheel: fewer wheels may each carry more.
void ReadSuspension(const TiXmlDocument& document, std::string_view file, CarParameters& params) {
    const double wheelCount = std::max(params.wheelCount, 1);
    const Entry wheels(document, file, {"physics", "params", "wheels"});
    wheels.Read("spring1", {0.0, kSuspensionStiffness / wheelCount}, params.frontSpring);
    wheels.Read("spring2", {0.0, kSuspensionStiffness / wheelCount}, params.rearSpring);
    wheels.Read("damping", {0.0, kSuspensionDamping / wheelCount}, params.damping);
}

void ReadReport(const TiXmlDocument& document, std::string_view file, const Entry& speed, CarReport& report) {
    report.present = speed.Read("angle", kAnyAmount, report.angle);
    if (!report.present) {
        return;
    }
    Entry(document, file, {"camera"}).Read("fov_div", kAnyAmount, report.fovDiv);
    const Entry acceleration(document, file, {"physics", "params", "acceleration"});
    acceleration.Read("accel_front", kAnyAmount, report.accelFront);
    acceleration.Read("accel_back", kAnyAmount, report.accelBack);
    acceleration.Read("speed_front", kAnyAmount, report.speedFront);
    acceleration.Read("speed_back", kAnyAmount, report.speedBack);
}

void ReadHandling(const TiXmlDocument& document, std::string_view file, CarParameters& params) {
    const Entry friction(document, file, {"physics", "params", "friction"});
    friction.Read("front", kGrip, params.frontGrip);
    friction.Read("back", kGrip, params.rearGrip);
    friction.Read("slide", kShare, params.slideLimit);
    const Entry acceleration(document, file, {"physics", "params", "acceleration"});
    acceleration.Read("front", kAcceleration, params.frontAcceleration);
    acceleration.Read("back", kAcceleration, params.rearAcceleration);
    acceleration.Read("brake", kAmount, params.brakeForce);
    const Entry inertion(document, file, {"physics", "params", "inertion"});
    inertion.Read("yaw", kTorqueShare, params.yawFactor);
    inertion.Read("pitch", kTorqueShare, params.pitchFactor);
}

}  // namespace

void ReadCarParameters(const TiXmlDocument& document, CarParameters& params, CarReport& report) {
    const std::string_view file = document.ValueStr().empty() ? std::string_view("car description")
                                                              : std::string_view(document.ValueStr());
    ReadGeometry(document, file, params);
    const TiXmlElement* const physics = Path(document, {"physics"});
    const char* const debug = physics != nullptr ? physics->Attribute("debug") : nullptr;
    params.debug = debug != nullptr && std::string(debug) == "true";
    ReadSuspension(document, file, params);
    const Entry speed(document, file, {"physics", "params", "speed"});
    speed.Read("max_front_speed", kSpeed, params.maxForwardSpeed);
    speed.Read("max_rear_speed", kSpeed, params.maxReverseSpeed);
    ReadReport(document, file, speed, report);
    ReadHandling(document, file, params);
    const TiXmlElement* const shadow = Path(document, {"render", "shadow"});
    if (const char* const name = shadow != nullptr ? shadow->Attribute("name") : nullptr) {
        params.shadowName = name;
    }
}
