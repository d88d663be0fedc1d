/*
 * Tests that a player vehicle builds its shadow from the shadow model, with a material that takes
 * the texture named in the car description, and that creating the shadow clears a reported death.
 * MakeVehicle writes the description, loads it into a new CPPlayer and creates its car in a
 * physics world backed by FakeDynamics.
 */
#include <gtest/gtest.h>

#include "game/vehicles/PCar.h"
#include "game/vehicles/PPlayer.h"
#include "platform/physics/FakeDynamics.h"
#include "scene/ModelFixture.h"
#include "scene/PPhysics.h"

namespace {

class PlayerShadow : public scene_test::ModelFixture {
protected:
    // Drops the vehicle and physics references before the base fixture's teardown runs.
    void TearDown() override {
        vehicle_ = nullptr;
        physics_ = nullptr;
        ModelFixture::TearDown();
    }

    // A vehicle whose car names the shadow texture.
    void MakeVehicle() {
        WriteBytes("data/descriptions/car.xml", Bytes(R"(<render><shadow name="car_shadow.tga"/></render>)"));
        vehicle_ = new CPPlayer;
        vehicle_->SetDescriptionFile("car.xml");
        vehicle_->LoadDescription();
        physics_->CreateCar(vehicle_, false);
    }

    CPRefPtr<CPPhysics> physics_ =
        new CPPhysics([] { return std::make_unique<plat::physics::FakeDynamics>(); });
    CPRefPtr<CPPlayer> vehicle_;
};

TEST_F(PlayerShadow, IsTheShadowModelInTheCarsShadowTexture) {
    WritePlainModel("shadow.rdf", {scene_test::PlainTriangle("shadow")});
    MakeVehicle();
    // Marked as reported dead beforehand, so the test can see that CreateShadow clears the flag.
    vehicle_->SetDeathReported(true);
    EXPECT_TRUE(vehicle_->CreateShadow());
    EXPECT_FALSE(vehicle_->IsDead() || vehicle_->IsDeathReported());
    const CPRefPtr<CPGameObject>& shadow = vehicle_->GetShadow();
    ASSERT_TRUE(shadow);
    // Looking up the same material ID, effect and texture must give the very object the shadow
    // uses, so this compares pointers.
    EXPECT_EQ(MaterialOf(shadow), materials_->GetMaterial(120, "shadow.fx", {"car_shadow.tga"}).Get());
    EXPECT_TRUE(shadow->IsVisible());
    EXPECT_TRUE(shadow->IsStatic());
    EXPECT_FALSE(shadow->GetRenderable()->GetBatchFlag());
    // Keeps the first shadow alive, so a second CreateShadow can be seen to put a new object in
    // its place.
    const CPRefPtr<CPGameObject> first = shadow;
    vehicle_->CreateShadow();
    EXPECT_NE(vehicle_->GetShadow(), first);
}

// No shadow.rdf is written here, yet CreateShadow still reports success and clears the death flag.
TEST_F(PlayerShadow, WithoutAShadowModelTheVehicleIsStillRevived) {
    MakeVehicle();
    vehicle_->SetDeathReported(true);
    EXPECT_TRUE(vehicle_->CreateShadow());
    EXPECT_FALSE(vehicle_->IsDeathReported());
}

}  // namespace
