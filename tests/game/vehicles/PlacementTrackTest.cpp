// Bodies on the test track, through the real loader, kernel, drivers,
// weapons and Bullet: a body that leaves the world by any side is brought
// back (a car, onto its route or inside the ground's edge, upright and
// apart from the others, where it stays) or removed (anything else),
// whatever kind it is; cars placed in or under the ground, or on one spot,
// start on the ground and apart; a script cannot place a car off the
// ground, in it or above the world; and what is refused or leaves every
// pass leaves one line.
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

// The track's gun, a gib of the car's model that lives a minute and a mine
// of the model whose fuse burns a minute.
const std::string kWeapons =
    std::string(track_test::kTrackWeapons) + "chunk gib criminal.rdf;0.5;;60\nlandmine mine chunk;60;timer;none\n";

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
        WriteBytes("data/meshes/landmine.rdf", Bytes("mesh = criminal.p3d\n"));
        StartTrack(kWeapons);
    }

    // No two cars closer in the plane than two cars of 2 x 4 side by side.
    void ExpectCarsApart() const {
        const std::vector<CPRefPtr<CPGameObject>>& cars = level_->Opponents;
        for (size_t i = 0; i < cars.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                const D3DXVECTOR3 apart = cars[i]->GetPosition() - cars[j]->GetPosition();
                ASSERT_GE(std::hypot(apart.x, apart.y), 4.0f) << i << " and " << j;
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
    WatchedPasses(2.0f);
    EXPECT_EQ(LinesWith("left the world"), 1u);
    EXPECT_EQ(watch_.GetReturns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Strays, StrayCarTest,
                         ::testing::Values(StrayCase{"FiftyBelowTheGround", {150.0f, 0.0f, -50.0f}},
                                           StrayCase{"PastTheEdgeFalling", {1600.0f, 0.0f, -2.0f}},
                                           StrayCase{"HighPastTheCorner", {-1800.0f, 1800.0f, 40.0f}},
                                           StrayCase{"AboveTheTop", {150.0f, 0.0f, 600.0f}}),
                         [](const ::testing::TestParamInfo<StrayCase>& info) { return info.param.name; });

class ShotThroughTheGroundTest : public PlacementTrackTest, public ::testing::WithParamInterface<std::string> {};

// A shot in the world through the ground ends with the pass: out of the
// world, its body let go, no longer a live shot, whether its own end takes
// it from the world (a gib) or only from the physics (a mine, which its
// launch leaves out of the world; put there as the level puts its models).
TEST_P(ShotThroughTheGroundTest, IsRemoved) {
    StartEdited([](LevelFileData&) {});
    weapons_->Fire(GetParam(), D3DXVECTOR3(0.0f, 0.0f, 5.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), -1.0f, nullptr);
    ASSERT_EQ(weapons_->GetLiveShots().size(), 1u);
    const CPRefPtr<CPShot> shot = weapons_->GetLiveShots().front();
    shot->Add(CPLevel::kWorldOrderKey);
    Pass();
    ASSERT_TRUE(shot->GetPhysicData() && shot->GetPhysicData()->GetRigidBody()) << "the shot flies on a body";
    Body(*shot).SetPos({0.0f, 0.0f, -40.0f});
    Pass();
    Pass();
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    EXPECT_FALSE(shot->IsAdded());
    EXPECT_FALSE(shot->GetPhysicData()->HasBody());
    EXPECT_EQ(LinesWith("left the world"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Shots, ShotThroughTheGroundTest, ::testing::Values("chunk", "landmine"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A gib thrown past the ground's edge every pass for ten seconds: each is
// removed, with one line for them all.
TEST_F(PlacementTrackTest, GibsLeavingEveryPassLeaveOneLine) {
    StartEdited([](LevelFileData&) {});
    WatchedPasses(10.0f, {}, [this] {
        weapons_->Fire("chunk", D3DXVECTOR3(1530.0f, 0.0f, 5.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), -1.0f, nullptr);
    });
    // The weapons let the last one go in the pass after it left.
    Pass();
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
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
    WatchedPasses(0.5f);
}

// The track's enemy records moved, and the line the load leaves.
struct RecordCase {
    std::string name;
    std::function<void(LevelFileData&)> edit;
    std::string line;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class EnemyRecordTest : public PlacementTrackTest, public ::testing::WithParamInterface<RecordCase> {};

// Each car starts in the world over the ground, apart from the others,
// and none leaves the world to be brought back.
TEST_P(EnemyRecordTest, CarsStartInTheWorldApartAndStayThere) {
    StartEdited(GetParam().edit);
    EXPECT_EQ(LinesWith(GetParam().line), 1u) << GetParam().line;
    for (const CPRefPtr<CPGameObject>& car : level_->Opponents) {
        EXPECT_GE(car->GetPosition().z, 0.0f);
    }
    ExpectCarsApart();
    WatchedPasses(1.0f);
    EXPECT_EQ(LinesWith("left the world"), 0u);
}

void EnemiesAtHeight(LevelFileData& level, float z) {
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
    ::testing::Values(RecordCase{"FiftyUnderTheGround", [](LevelFileData& l) { EnemiesAtHeight(l, -50.0f); },
                                 "3 enemy cars placed in or under the ground were lifted onto it"},
                      RecordCase{"ThreeUnderTheGround", [](LevelFileData& l) { EnemiesAtHeight(l, -3.0f); },
                                 "3 enemy cars placed in or under the ground were lifted onto it"},
                      RecordCase{"FarAboveTheWorld", [](LevelFileData& l) { EnemiesAtHeight(l, 99999.0f); },
                                 "3 enemy cars placed above the world's top were lowered to it"},
                      RecordCase{"TwoHundredOnOneSpot", [](LevelFileData& l) { EnemiesOnOneSpot(l, 200); },
                                 "enemy cars placed on another car were moved aside"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// A script's place for a car, and what the car does with it: stay where it
// is, or stand at the place at the height given.
struct PlaceCase {
    std::string name;
    std::string call;
    bool refused;
    std::string line;
    float height = CPPlayer::kRespawnHeight;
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
        EXPECT_EQ(car.GetPosition(), D3DXVECTOR3(20.0f, 30.0f, GetParam().height));
    }
    WatchedPasses(2.0f);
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
                                "SetPosition: (20, 30, -1) lies in the ground"},
                      PlaceCase{"FarAboveTheWorld", "SetPosition(rival, 20, 30, 99999)", false,
                                "SetPosition: (20, 30, 99999) lies above the world's top", 500.0f}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// Every route of the track moved off the ground, so left out.
void RoutesOffTheGround(LevelFileData& level) {
    const D3DXVECTOR3 away(5000.0f, 0.0f, 0.0f);
    for (SplineRecord& path : level.Paths) {
        for (SplineSegment& segment : path.segments) {
            for (D3DXVECTOR3* point : {&segment.p0, &segment.p1, &segment.p2, &segment.p3}) {
                *point += away;
            }
        }
    }
}

// The race route's first node moved off the ground, so the route is left
// out and the car has none to come back on.
void FirstNodeOffTheGround(LevelFileData& level) {
    for (SplineRecord& path : level.Paths) {
        if (path.name == "c_path") {
            path.segments.front().p0 += D3DXVECTOR3(5000.0f, 0.0f, 0.0f);
        }
    }
}

// A script asking every pass to respawn a car on a track whose routes were
// all left out: one line, not one a pass.
TEST_F(PlacementTrackTest, ARespawnWithoutARouteAskedEveryPassLeavesOneLine) {
    StartEdited(RoutesOffTheGround);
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

struct StrandedCase {
    std::string name;
    std::function<void(LevelFileData&)> edit;
};

void PrintTo(const StrandedCase& c, std::ostream* out) { *out << c.name; }

class StrandedCarTest : public PlacementTrackTest, public ::testing::WithParamInterface<StrandedCase> {};

// A car with no route to come back on, pushed tilted off the ground's edge:
// it comes back once, stopped and upright, wholly over the ground (the
// middle of a car 4 long and 2 wide more than its half diagonal inside
// the edge), and stays there.
TEST_P(StrandedCarTest, ComesBackInsideTheEdgeUprightAndStays) {
    StartEdited(GetParam().edit);
    ASSERT_FALSE(level_->GetRespawnSpline()) << "no route to come back on";
    Passes(0.5f);
    CPPlayer& car = Vehicle(1);
    Body(car).SetPos({1511.0f, 40.0f, 0.5f});
    Body(car).SetRotation({0.0f, 0.6f, 0.0f, 0.8f});
    Body(car).SetVelocity({10.0f, 0.0f, -2.0f});
    WatchedPasses(10.0f);
    EXPECT_EQ(watch_.GetReturns(), 1);
    EXPECT_EQ(LinesWith("left the world"), 1u);
    const D3DXVECTOR3 at = car.GetPosition();
    EXPECT_LE(at.x, track_test::kGroundHalfSide - std::hypot(1.0f, 2.0f));
    EXPECT_NEAR(at.y, 40.0f, 5.0f) << "near where it left";
    EXPECT_GT(Up(car).z, track_test::kUpright);
}

INSTANTIATE_TEST_SUITE_P(Routes, StrandedCarTest,
                         ::testing::Values(StrandedCase{"EveryRouteOffTheGround", RoutesOffTheGround},
                                           StrandedCase{"FirstNodeOffTheGround", FirstNodeOffTheGround}),
                         [](const ::testing::TestParamInfo<StrandedCase>& info) { return info.param.name; });

// Two hundred cars set under the ground in one pass: each comes back on
// the route apart from the others, as placement spreads cars put on one
// spot, with one line.
TEST_F(PlacementTrackTest, CarsLeavingInOnePassComeBackApart) {
    StartEdited([](LevelFileData& level) { EnemiesOnOneSpot(level, 200); });
    Passes(0.5f);
    for (const CPRefPtr<CPGameObject>& car : level_->Opponents) {
        const D3DXVECTOR3 at = car->GetPosition();
        Body(*car).SetPos({at.x, at.y, -50.0f});
    }
    Pass();
    EXPECT_EQ(LinesWith("left the world"), 1u);
    ExpectCarsApart();
    WatchedPasses(1.0f);
}

}  // namespace
