// Bodies on the test track, through the real loader, kernel, drivers,
// weapons and Bullet: a body that leaves the world is brought back (a car,
// onto its route) or removed (anything else), whatever kind it is; cars
// placed in or under the ground, or on one spot, start on the ground and
// apart; a script cannot place a car off the ground or in it; and refusals
// asked for every pass leave one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TrackFixture.h"
#include "core/Budgets.h"
#include "core/PScriptHandles.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "support/ScriptRun.h"

namespace {

namespace kit = plat::physics;
using plat::gfxx::D3DXVECTOR3;

// The track's gun and a gib of the car's model that lives a minute.
const std::string kWeapons = std::string(track_test::kTrackWeapons) + "chunk gib criminal.rdf;0.5;;60\n";

std::vector<LevelObjectRecord*> Enemies(LevelFileData& level) {
    std::vector<LevelObjectRecord*> enemies;
    for (LevelObjectRecord& record : level.Objects) {
        if (ClassifyLevelRecord(record.Name) == LevelRecordKind::Enemy) {
            enemies.push_back(&record);
        }
    }
    return enemies;
}

class PlacementTrackTest : public track_test::TrackFixture {
protected:
    void TearDown() override {
        CPScriptHandles::DropAllScriptReferences();
        TrackFixture::TearDown();
    }

    // The track's records changed by the edit, loaded and started.
    void StartEdited(const std::function<void(LevelFileData&)>& edit) {
        LevelFileData level = track_test::TrackLevel();
        edit(level);
        WriteTrack(level);
        StartTrack(kWeapons);
    }

    void PassesInTheWorld(float seconds) {
        for (int i = 0; i < std::lround(seconds / track_test::kPass); ++i) {
            Pass();
            ExpectEveryBodyInTheWorld("pass " + std::to_string(i));
            if (HasFailure()) {
                return;
            }
        }
    }

    static kit::RigidBody& Body(const CPGameObject& object) { return *object.GetPhysicData()->GetRigidBody(); }

    size_t LinesWith(const std::string& part) const {
        return static_cast<size_t>(std::count_if(log_.Lines().begin(), log_.Lines().end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }

    std::string Local(const char* name, CPGameObject& object) const {
        return std::string("local ") + name + " = StringToPointer('" + CPScriptHandles::Format(&object) + "')\n";
    }
};

// Where a car's body is put: below the ground, past its edge, above the
// ground past its edge.
struct StrayCase {
    std::string name;
    kit::Vec3 at;
};

void PrintTo(const StrayCase& c, std::ostream* out) { *out << c.name; }

class StrayCarTest : public PlacementTrackTest, public ::testing::WithParamInterface<StrayCase> {};

// The car comes back on its route as a respawn puts it there, stopped, with
// one line; the other cars drive on.
TEST_P(StrayCarTest, ComesBackOnItsRouteWithOneLine) {
    StartEdited([](LevelFileData&) {});
    Passes(0.5f);
    CPPlayer& car = Vehicle(1);
    Body(car).SetPos(GetParam().at);
    Body(car).SetVelocity({0.0f, 0.0f, -300.0f});
    Pass();
    const D3DXVECTOR3 back = car.GetPosition();
    EXPECT_NEAR(std::hypot(back.x, back.y), 150.0f, 10.0f) << "on the route round the middle";
    EXPECT_GE(back.z, 0.0f);
    EXPECT_EQ(LinesWith("left the world"), 1u);
    PassesInTheWorld(2.0f);
    EXPECT_EQ(LinesWith("left the world"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Strays, StrayCarTest,
                         ::testing::Values(StrayCase{"FiftyBelowTheGround", {150.0f, 0.0f, -50.0f}},
                                           StrayCase{"PastTheEdgeFalling", {1600.0f, 0.0f, -2.0f}},
                                           StrayCase{"HighPastTheCorner", {-1800.0f, 1800.0f, 40.0f}}),
                         [](const ::testing::TestParamInfo<StrayCase>& info) { return info.param.name; });

// A gib through the ground ends with the pass: out of the world, its body
// let go, no longer a live shot.
TEST_F(PlacementTrackTest, AGibThroughTheGroundIsRemoved) {
    StartEdited([](LevelFileData&) {});
    weapons_->Fire("chunk", D3DXVECTOR3(0.0f, 0.0f, 5.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), -1.0f, nullptr);
    ASSERT_EQ(weapons_->GetLiveShots().size(), 1u);
    const CPRefPtr<CPShot> gib = weapons_->GetLiveShots().front();
    Pass();
    Body(*gib).SetPos({0.0f, 0.0f, -40.0f});
    Pass();
    Pass();
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    EXPECT_FALSE(gib->IsAdded());
    EXPECT_FALSE(gib->GetPhysicData()->HasBody());
    EXPECT_EQ(LinesWith("left the world"), 1u);
}

// A kind of body with no code of its own for the world's bounds: a plain
// model given a body by the physics service is removed all the same.
TEST_F(PlacementTrackTest, AnyBodyOfThePhysicsServiceIsHeldToTheWorld) {
    StartEdited([](LevelFileData&) {});
    const CPRefPtr<CPGameObject> crate = meshes_.LoadModel("criminal.rdf", 20);
    ASSERT_TRUE(crate && crate->GetPhysicData());
    crate->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 5.0f));
    crate->Add(CPLevel::kWorldOrderKey);
    crate->GetPhysicData()->Activate(1);
    physics_->ActivateObject(crate);
    ASSERT_NE(crate->GetPhysicData()->GetRigidBody(), nullptr);
    Body(*crate).SetPos({2000.0f, 0.0f, -500.0f});
    Pass();
    EXPECT_FALSE(crate->IsAdded());
    EXPECT_FALSE(crate->GetPhysicData()->HasBody());
    EXPECT_FALSE(physics_->IsActiveObject(*crate));
    PassesInTheWorld(0.5f);
}

// The track's enemy records moved, and the line the load leaves.
struct RecordCase {
    std::string name;
    std::function<void(LevelFileData&)> edit;
    std::string line;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class EnemyRecordTest : public PlacementTrackTest, public ::testing::WithParamInterface<RecordCase> {};

// Each car starts on the ground and apart from the others, and none leaves
// the world to be brought back.
TEST_P(EnemyRecordTest, CarsStartOnTheGroundApartAndStayInTheWorld) {
    StartEdited(GetParam().edit);
    EXPECT_EQ(LinesWith(GetParam().line), 1u) << GetParam().line;
    const std::vector<CPRefPtr<CPGameObject>>& cars = level_->Opponents;
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_GE(cars[i]->GetPosition().z, 0.0f) << i;
        for (size_t j = 0; j < i; ++j) {
            const D3DXVECTOR3 apart = cars[i]->GetPosition() - cars[j]->GetPosition();
            ASSERT_GE(std::hypot(apart.x, apart.y), 4.0f) << i << " and " << j;
        }
    }
    PassesInTheWorld(1.0f);
    EXPECT_EQ(LinesWith("left the world"), 0u);
}

void SinkEnemies(LevelFileData& level, float z) {
    for (LevelObjectRecord* record : Enemies(level)) {
        record->Position[2] = z;
    }
}

void EnemiesOnOneSpot(LevelFileData& level, size_t count) {
    const LevelObjectRecord first = *Enemies(level).front();
    for (size_t i = 1; i < count; ++i) {
        LevelObjectRecord copy = first;
        copy.Name = "enemy" + std::to_string(i + 1);
        level.Objects.push_back(copy);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, EnemyRecordTest,
    ::testing::Values(RecordCase{"FiftyUnderTheGround", [](LevelFileData& l) { SinkEnemies(l, -50.0f); },
                                 "3 enemy cars placed in or under the ground were lifted onto it"},
                      RecordCase{"ThreeUnderTheGround", [](LevelFileData& l) { SinkEnemies(l, -3.0f); },
                                 "3 enemy cars placed in or under the ground were lifted onto it"},
                      RecordCase{"TwoHundredOnOneSpot", [](LevelFileData& l) { EnemiesOnOneSpot(l, 200); },
                                 "enemy cars placed on another car were moved aside"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// A script's place for a car, and what the car does with it: stay where it
// is, or stand on the ground at the place.
struct PlaceCase {
    std::string name;
    std::string call;
    bool refused;
    std::string line;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class ScriptPlaceTest : public PlacementTrackTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ScriptPlaceTest, KeepsTheCarInTheWorld) {
    StartEdited([](LevelFileData&) {});
    Passes(0.5f);
    CPPlayer& car = Vehicle(1);
    const D3DXVECTOR3 before = car.GetPosition();
    RunProbe(Local("rival", car) + GetParam().call);
    EXPECT_EQ(LinesWith(GetParam().line), 1u) << GetParam().line;
    if (GetParam().refused) {
        EXPECT_EQ(car.GetPosition(), before);
    } else {
        EXPECT_EQ(car.GetPosition(), D3DXVECTOR3(20.0f, 30.0f, CPPlayer::kRespawnHeight));
    }
    PassesInTheWorld(2.0f);
    EXPECT_EQ(LinesWith("left the world"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ScriptPlaceTest,
    ::testing::Values(PlaceCase{"FarOutAndDeepDown", "SetPosition(rival, 99999, 99999, -99999)", true,
                                "SetPosition: (99999, 99999, -99999) lies off the ground"},
                      PlaceCase{"JustPastTheEdge", "SetPosition(rival, 1505, 0, 3)", true,
                                "SetPosition: (1505, 0, 3) lies off the ground"},
                      PlaceCase{"TenIntoTheGround", "SetPosition(rival, 20, 30, -10)", false,
                                "SetPosition: (20, 30, -10) lies in the ground"},
                      PlaceCase{"OneIntoTheGround", "SetPosition(rival, 20, 30, -1)", false,
                                "SetPosition: (20, 30, -1) lies in the ground"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// A script asking every pass to respawn a car on a track whose routes were
// all left out: one line, not one a pass.
TEST_F(PlacementTrackTest, ARespawnWithoutARouteAskedEveryPassLeavesOneLine) {
    StartEdited([](LevelFileData& level) {
        const D3DXVECTOR3 away(5000.0f, 0.0f, 0.0f);
        for (SplineRecord& path : level.Paths) {
            for (SplineSegment& segment : path.segments) {
                for (D3DXVECTOR3* point : {&segment.p0, &segment.p1, &segment.p2, &segment.p3}) {
                    *point += away;
                }
            }
        }
    });
    ASSERT_FALSE(level_->GetRespawnSpline()) << "every route lies off the ground";
    const CPRefPtr<CPLuaScript> script =
        StartTestScript("probe", Local("rival", Vehicle(1)) + "while true do Spawn(rival) Update() end");
    for (int pass = 0; pass < 60; ++pass) {
        script->Update();
        Pass();
    }
    EXPECT_FALSE(script->IsKilled());
    EXPECT_EQ(LinesWith("the vehicle has no respawn route"), 1u);
}

}  // namespace
