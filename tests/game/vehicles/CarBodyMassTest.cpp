#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "CarNode.h"
#include "core/CheckedNumber.h"
#include "core/FrameValues.h"
#include "game/vehicles/PCar.h"
#include "meshwriter/MeshWriter.h"
#include "platform/physics/AnimatedBody.h"
#include "platform/physics/BulletDynamics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Simulator.h"
#include "scene/ModelFixture.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "support/LogCapture.h"

namespace {

using meshwriter::P3dNode;
using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

// A 2 x 4 x 1 car body of the mass, its collision box under it, with
// wheels w0..w3 (front towards -y), set down 1.5 above the ground.
P3dNode CarNode(float mass) {
    P3dNode car = cartest::CarNode("racer", mass);
    car.position = D3DXVECTOR3(0.0f, 0.0f, 1.5f);
    return car;
}

struct MassCase {
    const char* name;
    float mass;
    bool refused;
};

void PrintTo(const MassCase& c, std::ostream* out) { *out << c.name; }

// A car whose body's mass its mesh file gives, loaded by the mesh library,
// made a car by the physics service over Bullet and driven on flat ground
// for two seconds of passes.
class CarBodyMass : public scene_test::ModelFixture, public testing::WithParamInterface<MassCase> {
protected:
    void TearDown() override {
        car_ = nullptr;
        physics_ = nullptr;
        DeltaTime = 0.0f;
        ModelFixture::TearDown();
    }

    void MakeCar(float mass) {
        WriteMesh("racer.p3d", meshwriter::MeshWriter::P3dFile({CarNode(mass)}));
        WriteModel("racer.rdf", "mesh = racer.p3d\ndescription = racer.xml\n");
        WriteBytes("data/descriptions/racer.xml", Bytes("<physics/>\n"));
        car_ = library.LoadModel("racer.rdf", 0);
        ASSERT_TRUE(car_);
        kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
        ground->AddGeometry()->SetBoxSize(2000.0f, 2000.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0.0f, 0.0f, -1.0f});
        physics_->AddObject(car_, true, 1);
        physics_->ActivateObject(car_);
        physics_->CreateCar(car_, false);
    }

    // False at the first pass that leaves the car below the ground, off its
    // wheels or outside the world.
    bool StaysOnTheGround() {
        DeltaTime = 1.0f / 60.0f;
        for (int pass = 0; pass < 120; ++pass) {
            static_cast<CPCar&>(*car_->GetCarRef()).SetDrive(1.0f, 0.3f);
            physics_->Update();
            const D3DXVECTOR3 p = car_->GetPosition();
            if (!(std::fabs(p.x) < kFarthest && std::fabs(p.y) < kFarthest && p.z > 0.0f && p.z < 5.0f)) {
                ADD_FAILURE() << "pass " << pass << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
                return false;
            }
        }
        return true;
    }

    LogCapture log_;
    CPRefPtr<CPPhysics> physics_{
        new CPPhysics([] { return std::unique_ptr<kit::Dynamics>(new kit::BulletDynamics()); })};
    CPRefPtr<CPGameObject> car_;
};

TEST_P(CarBodyMass, AMassTheStepsCannotCarryIsLoggedAndTheBodyStands) {
    const MassCase& c = GetParam();
    MakeCar(c.mass);
    EXPECT_EQ(log_.Contains("racer.p3d, entry \"racer\", field \"body mass\""), c.refused);
    const kit::RigidBody* const body = car_->GetPhysicData()->GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetMass(), c.refused ? 0.0f : c.mass);
    EXPECT_TRUE(StaysOnTheGround());
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Masses, CarBodyMass,
    testing::Values(MassCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), true},
                    MassCase{"Infinite", kInfinity, true}, MassCase{"LargestFloat", 3e38f, true},
                    MassCase{"Huge", 1e30f, true}, MassCase{"ABillion", 1e9f, true},
                    MassCase{"AThousandth", 1e-3f, true}, MassCase{"One", 1.0f, true},
                    MassCase{"Lightest", CPPhysicData::kLightestBody, false}, MassCase{"Track", 40.0f, false},
                    MassCase{"Heaviest", CPPhysicData::kHeaviestBody, false}),
    [](const testing::TestParamInfo<MassCase>& info) { return info.param.name; });

}  // namespace
