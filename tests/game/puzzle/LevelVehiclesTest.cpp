/*
 * Covers the race side of the level. It checks how level-file records are filed as sources,
 * checkpoints and enemies, and how named paths fill the main, race, side and extra path slots. It
 * also checks how CreateOpponents makes, names, places and drives enemy vehicles.
 * RecordingVehicleMaker logs each vehicle-side call in order while still building real vehicles
 * through the base maker, so tests can check the sequence of make, car, shadow and targets.
 * LevelVehiclesTest feeds records and paths straight into the level, while LevelRaceLoadTest
 * writes a whole level file and loads it, checking the same filing end to end and that opponents
 * come after the terrain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelFiles.h"
#include "game/puzzle/LevelFixture.h"
#include "game/puzzle/LevelPlayFixture.h"
#include "scene/PLine.h"
#include "scene/SplineFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

// Writes down what the level asked of the vehicle side, as "make NAME BODY",
// "car NAME", "shadow NAME" and "target INDEX SLOT PATH"; the vehicle of
// index i takes the description "car<i>.xml" when there is one.
class RecordingVehicleMaker : public LevelVehicleMaker {
public:
    // Keeps the level so target segments can later be matched to its named paths.
    explicit RecordingVehicleMaker(const CPLevel& level) : level_(level) {}

    // Logs the call and builds through the base maker. It then gives the i-th vehicle made the
    // description car<i>.xml and loads it, which the camera-preset tests rely on.
    CPRefPtr<CPGameObject> MakeVehicle(const std::string& name, const CPRefPtr<CPGameObject>& body) override {
        events.push_back("make " + name + " " + body->GetName());
        CPRefPtr<CPGameObject> vehicle = LevelVehicleMaker::MakeVehicle(name, body);
        vehicle->SetDescriptionFile("car" + std::to_string(made_++) + ".xml");
        vehicle->LoadDescription();
        return vehicle;
    }
    void CreateCar(const CPRefPtr<CPGameObject>& vehicle) override {
        // Notes whether the vehicle is already in the world when its car is created.
        events.push_back("car " + vehicle->GetName() + (vehicle->IsAdded() ? " in the world" : ""));
    }
    void CreateShadow(const CPRefPtr<CPGameObject>& vehicle) override {
        events.push_back("shadow " + vehicle->GetName());
    }
    void SetVehicleTarget(int32_t index, int32_t slot, CPLine* segment) override {
        events.push_back("target " + std::to_string(index) + " " + std::to_string(slot) + " " + PathOf(segment));
    }

    std::vector<std::string> events;

private:
    // A segment is named by the path whose first node it is, searched among main, left and right;
    // anything else reads "?".
    std::string PathOf(const CPLine* segment) const {
        for (const CPRefPtr<CPSpline>& path : {level_.PathSpline, level_.LeftSpline, level_.RightSpline}) {
            if (path && path->GetFirstNode() == segment) {
                return path->GetPathName();
            }
        }
        return "?";
    }

    const CPLevel& level_;
    // Counts vehicles made, so each fixture's numbering starts at car0.xml.
    int made_ = 0;
};

class LevelVehiclesTest : public level_test::LevelFixture {
protected:
    // The fixture keeps a raw pointer to the maker it hands over; the level takes ownership
    // through the unique_ptr.
    LevelVehiclesTest() {
        auto maker = std::make_unique<RecordingVehicleMaker>(*level);
        vehicles = maker.get();
        level->SetVehicleMaker(std::move(maker));
    }

    // A path of the level file by name; a square one unless empty.
    static CPRefPtr<CPSpline> Path(const std::string& name, bool empty = false) {
        {
            // The writer's scope ends before the same file is read back.
            CPFileWriter writer("path.spl");
            // A 100-unit square. An empty path writes no points, and BuildMesh is then expected to
            // fail.
            const std::vector<D3DXVECTOR3> corners = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
            scene_test::WritePathRecord(writer, empty ? std::vector<scene_test::PathPoints>()
                                                      : scene_test::Polygon(corners), name);
            EXPECT_EQ(writer.Save(), plat::S_OK);
        }
        CPFileReader reader("path.spl");
        CPRefPtr<CPSpline> path(new CPSpline());
        EXPECT_EQ(path->BuildMesh(reader), !empty);
        return path;
    }

    // Main path c_path and the two sides, each the same square, which opponents need in order to
    // be driven.
    void AddThreePaths() {
        for (const char* name : {"c_path", "left", "right"}) {
            level->AddLevelPath(Path(name));
        }
    }

    // A car's length apart along x, so none is moved off another.
    void AddEnemies(int count) {
        for (int i = 0; i < count; ++i) {
            // Each enemy turns by the quaternion (0, 0, 0.6, 0.8), a rotation about z.
            level->AddRaceRecord("enemy", D3DXVECTOR3(10.0f * static_cast<float>(i), -5.0f, 1.0f),
                                 D3DXQUATERNION(0.0f, 0.0f, 0.6f, 0.8f));
        }
    }

    std::vector<std::string> OpponentNames() const {
        std::vector<std::string> names;
        for (const CPRefPtr<CPGameObject>& opponent : level->Opponents) {
            names.push_back(opponent->GetName());
        }
        return names;
    }

    // Counts events that begin with prefix; rfind from position 0 tests only the start.
    size_t CountEvents(const std::string& prefix) const {
        size_t count = 0;
        for (const std::string& event : vehicles->events) {
            count += event.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    ScratchFolder folder;
    RecordingVehicleMaker* vehicles = nullptr;
};

TEST_F(LevelVehiclesTest, RaceRecordsAreFiledByKind) {
    // A stale source that BeginRaceRecords must clear.
    level->Sources["old"] = D3DXVECTOR3(9, 9, 9);
    level->BeginRaceRecords();
    const D3DXQUATERNION still(0, 0, 0, 1);
    // Source names lose their "src_" prefix, and a bare "src" is filed under the empty name.
    EXPECT_TRUE(level->AddRaceRecord("src_pump", D3DXVECTOR3(1, 2, 3), still));
    EXPECT_TRUE(level->AddRaceRecord("src_gate", D3DXVECTOR3(0, 0, 0), still));
    EXPECT_TRUE(level->AddRaceRecord("src_pump", D3DXVECTOR3(-4, 5, 6), still));
    EXPECT_TRUE(level->AddRaceRecord("src", D3DXVECTOR3(7, 7, 7), still));
    EXPECT_TRUE(level->AddRaceRecord("chk1_flag", D3DXVECTOR3(), still));
    EXPECT_TRUE(level->AddRaceRecord("enemy", D3DXVECTOR3(), still));
    // Kinds that are not race records are refused with false.
    for (const char* other : {"plate", "player", "che,1", "finish"}) {
        EXPECT_FALSE(level->AddRaceRecord(other, D3DXVECTOR3(), still)) << other;
    }

    ASSERT_EQ(level->Sources.size(), 3u) << "emptied first; a later source of a name replaces the earlier";
    EXPECT_EQ(level->Sources.at("pump"), D3DXVECTOR3(-4, 5, 6));
    EXPECT_EQ(level->Sources.at("gate"), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(level->Sources.at(""), D3DXVECTOR3(7, 7, 7));
    ASSERT_EQ(level->CheckPoints.size(), 1u);
    EXPECT_TRUE(level->Opponents.empty()) << "enemies wait for the terrain";
    // Opponents come only from CreateOpponents; for this level the single enemy is named just by
    // its number.
    level->CreateOpponents("level12");
    EXPECT_EQ(OpponentNames(), std::vector<std::string>{"1"});
}

TEST_F(LevelVehiclesTest, TimeModeMakesNoEnemies) {
    level->TimeMode = true;
    AddThreePaths();
    AddEnemies(3);
    level->CreateOpponents("level4");
    EXPECT_TRUE(level->Opponents.empty());
    // Not even a make call reaches the vehicle side.
    EXPECT_TRUE(vehicles->events.empty());
}

// kind is a checkpoint record name: "chk", the number text, one separator character, then the
// model base name, which gets ".rdf".
struct CheckPointCase {
    const char* name;
    const char* kind;
    const char* numberText;
    int32_t number;
    const char* model;
};

void PrintTo(const CheckPointCase& c, std::ostream* out) { *out << c.name; }

class CheckPointNameTest : public LevelVehiclesTest, public ::testing::WithParamInterface<CheckPointCase> {};

TEST_P(CheckPointNameTest, SplitsNumberAndModel) {
    const CheckPointCase& c = GetParam();
    level->AddObjectFromFile(c.kind, D3DXVECTOR3(), D3DXQUATERNION(0, 0, 0, 1));
    ASSERT_EQ(level->CheckPoints.size(), 1u);
    const LevelCheckPoint& point = level->CheckPoints[0];
    EXPECT_EQ(point.NumberText, c.numberText);
    EXPECT_EQ(point.Number, c.number);
    EXPECT_EQ(point.Object->GetName(), c.model);
}

// The number text takes digits and dashes up to the next character, which is dropped. The number
// is read from the front of that text, so "1-2" reads 1, "-" reads 0, and values past int32
// saturate to INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckPointNameTest,
    ::testing::Values(CheckPointCase{"NumberThenModel", "chk12_flag", "12", 12, "flag.rdf"},
                      CheckPointCase{"NoNumberNoModel", "chk", "", 0, ".rdf"},
                      CheckPointCase{"NegativeNumber", "chk-3_post", "-3", -3, "post.rdf"},
                      CheckPointCase{"DashesStayInTheText", "chk1-2xgate", "1-2", 1, "gate.rdf"},
                      CheckPointCase{"LoneDashReadsZero", "chk-_arch", "-", 0, "arch.rdf"},
                      CheckPointCase{"SeparatorOnly", "chk5_", "5", 5, ".rdf"},
                      CheckPointCase{"HugeNumberSaturates", "chk99999999999_big", "99999999999", INT32_MAX,
                                     "big.rdf"}),
    [](const ::testing::TestParamInfo<CheckPointCase>& info) { return std::string(info.param.name); });

// File position (2, 4, 0.5) is world (-2, -4, 0.5).
TEST_F(LevelVehiclesTest, ACheckPointIsHiddenInPlaceWithTheConjugateTurn) {
    level->AddRaceRecord("chk12_flag", D3DXVECTOR3(-2.0f, -4.0f, 0.5f), D3DXQUATERNION(0.0f, 0.0f, 0.6f, 0.8f));
    ASSERT_EQ(level->CheckPoints.size(), 1u);
    const CPGameObject& flag = *level->CheckPoints[0].Object;
    // Checkpoints start hidden and out of the world.
    EXPECT_FALSE(flag.IsVisible());
    EXPECT_FALSE(flag.IsAdded());
    EXPECT_EQ(flag.GetPosition(), D3DXVECTOR3(-2.0f, -4.0f, 0.5f));
    // The file's turn (0, 0, 0.6, 0.8) is stored conjugated, with its vector part negated, while
    // the position is kept as given.
    EXPECT_EQ(flag.GetRotation(), D3DXQUATERNION(0.0f, 0.0f, -0.6f, 0.8f));
    // _41 is the x of the translation row, so the world matrix is already built from the position.
    EXPECT_FLOAT_EQ(flag.GetWorldMatrix()._41, -2.0f);
}

// Paths are added in order. The slot fields and extras hold indexes into paths, while ids and
// values belong to the extras in order.
struct PathCase {
    const char* name;
    std::vector<const char*> paths;
    // Index into paths of what each slot holds; -1 for none.
    int path;
    int race;
    int left;
    int right;
    std::vector<int> extras;
    std::vector<float> values;  // of the first extras.size() + 1 slots
    std::vector<int32_t> ids;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class LevelPathFilingTest : public LevelVehiclesTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(LevelPathFilingTest, FilesEachPathByName) {
    const PathCase& c = GetParam();
    std::vector<CPRefPtr<CPSpline>> paths;
    for (const char* name : c.paths) {
        paths.push_back(Path(name));
        level->AddLevelPath(paths.back());
    }
    // -1 maps to nullptr, so an empty slot compares against a null path.
    const auto at = [&](int index) { return index < 0 ? nullptr : paths[static_cast<size_t>(index)].Get(); };
    EXPECT_EQ(level->PathSpline.Get(), at(c.path));
    EXPECT_EQ(level->RaceSpline.Get(), at(c.race));
    EXPECT_EQ(level->LeftSpline.Get(), at(c.left));
    EXPECT_EQ(level->RightSpline.Get(), at(c.right));
    EXPECT_EQ(level->GetRespawnSpline().Get(), at(c.path)) << "the race path is the respawn route";
    ASSERT_EQ(level->ExtraSplineCount, static_cast<int32_t>(c.extras.size()));
    for (size_t i = 0; i < c.extras.size(); ++i) {
        EXPECT_EQ(level->ExtraSplines[i].Get(), at(c.extras[i])) << i;
        EXPECT_EQ(level->ExtraSplineIds[i], c.ids[i]) << i;
    }
    // values may run one past the counted extras, to catch a value written for a path that was not
    // counted.
    for (size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_FLOAT_EQ(level->ExtraSplineValues[i], c.values[i]) << i;
    }
}

// c_path and path_main both set the main path, and the last one added wins, but only path_main
// sets the race path. Extras read "name,value,id". "plain" is not filed as one, and the id-less
// "lone,7" is not counted, yet it still writes its value into the next slot, where a later counted
// extra overwrites it.
INSTANTIATE_TEST_SUITE_P(
    Names, LevelPathFilingTest,
    ::testing::Values(
        PathCase{"CPathThenPathMain", {"c_path", "path_main"}, 1, 1, -1, -1, {}, {}, {}},
        PathCase{"PathMainThenCPath", {"path_main", "c_path"}, 1, 0, -1, -1, {}, {}, {}},
        PathCase{"LaterSidesReplaceEarlier", {"left", "right", "left", "right"}, -1, -1, 2, 3, {}, {}, {}},
        PathCase{"ExtrasTakeValueAndId",
                 {"pit,5,2", "plain", "lone,7", "jump,-3,9"},
                 -1, -1, -1, -1, {0, 3}, {5.0f, -3.0f}, {2, 9}},
        PathCase{"ALoneValueIsWrittenButNotCounted", {"pit,5,2", "lone,7"}, -1, -1, -1, -1, {0}, {5.0f, 7.0f}, {2}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(LevelVehiclesTest, ExtraPathsStopAtTwenty) {
    LogCapture log;
    for (int i = 0; i < 22; ++i) {
        // 22 extras with ids 100 + i: the count stops at kMostExtraPathsPerLevel, the last kept is
        // i = 19, and the overflow is logged.
        level->AddLevelPath(Path("extra," + std::to_string(i) + "," + std::to_string(100 + i)));
    }
    EXPECT_EQ(level->ExtraSplineCount, kMostExtraPathsPerLevel);
    EXPECT_EQ(level->ExtraSplineIds[19], 119);
    EXPECT_FLOAT_EQ(level->ExtraSplineValues[19], 19.0f);
    EXPECT_TRUE(log.Contains("extra paths"));
}

// level is the name given to CreateOpponents and levelNumber the level's number. names lists the
// expected opponents in order, and body is the model of the first make call.
struct OpponentCase {
    const char* name;
    const char* level;
    int32_t levelNumber;
    bool single;
    int enemies;
    std::vector<std::string> names;
    const char* body;
};

void PrintTo(const OpponentCase& c, std::ostream* out) { *out << c.name; }

class OpponentNameTest : public LevelVehiclesTest, public ::testing::WithParamInterface<OpponentCase> {};

TEST_P(OpponentNameTest, NamesAndBodiesFollowTheLevel) {
    const OpponentCase& c = GetParam();
    CPGameData data;
    // The player name set here is the base name single mode takes.
    data.PlayerName = "Ann";
    level->SingleMode = c.single;
    level->LevelNumber = c.levelNumber;
    AddThreePaths();
    AddEnemies(c.enemies);
    level->CreateOpponents(c.level);
    EXPECT_EQ(OpponentNames(), c.names);
    EXPECT_EQ(vehicles->events.front(), "make " + c.names.front() + " " + c.body);
}

// Level 4 names its cars pickup. Levels 3 and 7 name them coupe and roadster and take bodies of
// their own, while 12 and 15 add no base name and 15 still has its own body.
INSTANTIATE_TEST_SUITE_P(
    Levels, OpponentNameTest,
    ::testing::Values(OpponentCase{"RaceLevelNamesTheCar", "level4", 4, false, 2, {"pickup1", "pickup2"},
                                   "criminal.rdf"},
                      OpponentCase{"SingleModeTakesThePlayersName", "level4", 4, true, 2, {"Ann1", "Ann2"},
                                   "criminal.rdf"},
                      OpponentCase{"UnknownLevelHasNoBaseName", "level12", 12, false, 3, {"1", "2", "3"},
                                   "criminal.rdf"},
                      OpponentCase{"LevelThreeBody", "level3", 3, false, 1, {"coupe1"}, "criminal_c.rdf"},
                      OpponentCase{"LevelSevenBody", "level7", 7, false, 1, {"roadster1"}, "criminal_b.rdf"},
                      OpponentCase{"LevelFifteenBody", "level15", 15, false, 1, {"1"}, "criminal_a.rdf"}),
    [](const ::testing::TestParamInfo<OpponentCase>& info) { return std::string(info.param.name); });

TEST_F(LevelVehiclesTest, AnOpponentIsPlacedEquippedAndDriven) {
    AddThreePaths();
    AddEnemies(1);
    level->CreateOpponents("level1");
    ASSERT_EQ(level->Opponents.size(), 1u);
    const CPGameObject& van = *level->Opponents[0];
    EXPECT_EQ(van.GetPosition(), D3DXVECTOR3(0.0f, -5.0f, 3.0f)) << "two units above its record";
    EXPECT_EQ(van.GetRotation(), D3DXQUATERNION(0.0f, 0.0f, 0.6f, 0.8f)) << "the file's turn unchanged";
    EXPECT_TRUE(van.IsAdded());
    // Calls come in order: make, car (already in the world), shadow, then one target per path,
    // giving slot 0 to c_path, slot 2 to left and slot 1 to right.
    EXPECT_EQ(vehicles->events, (std::vector<std::string>{"make van1 criminal.rdf", "car van1 in the world",
                                                          "shadow van1", "target 0 0 c_path", "target 0 2 left",
                                                          "target 0 1 right"}));
}

TEST_F(LevelVehiclesTest, StopTakesTheOpponentsAndTheNearObjectsOutOfTheWorld) {
    AddThreePaths();
    AddEnemies(2);
    level->CreateOpponents("level1");
    // The list is copied first because Stop empties level->Opponents.
    const CPLevel::ObjectList opponents = level->Opponents;
    ASSERT_EQ(opponents.size(), 2u);
    // A near object in the world, to show that Stop removes those as well.
    const CPRefPtr<CPGameObject> near(new CPGameObject("near"));
    near->Add(CPLevel::kWorldOrderKey);
    level->NearObjects.push_back(near);
    level->Stop();
    for (const CPRefPtr<CPGameObject>& object : {opponents[0], opponents[1], near}) {
        EXPECT_FALSE(object->IsAdded()) << object->GetName();
    }
    EXPECT_TRUE(level->Opponents.empty());
    EXPECT_TRUE(level->NearObjects.empty());
}

// The AI drives five vehicles; a level lacking one of its three paths
// still gets its opponents, undriven.
TEST_F(LevelVehiclesTest, OnlyTheFirstFiveOfAFullLevelGetTargets) {
    for (const bool withLeft : {true, false}) {
        SCOPED_TRACE(withLeft ? "three paths" : "no left path");
        // Each round starts with no opponents, no left path and no events, so the second round
        // sees only what it adds.
        level->Opponents.clear();
        level->LeftSpline = nullptr;
        vehicles->events.clear();
        level->AddLevelPath(Path("c_path"));
        level->AddLevelPath(Path("right"));
        // When withLeft is false, the left path is written empty and fails to build, so no left
        // path is filed.
        level->AddLevelPath(Path("left", !withLeft));
        AddEnemies(6);
        LogCapture log;
        level->CreateOpponents("level12");
        EXPECT_EQ(level->Opponents.size(), 6u);
        // With all three paths, the first five of six vehicles get three targets each, 15 in all,
        // vehicle 4 being the last; without the left path none are driven.
        EXPECT_EQ(CountEvents("target "), withLeft ? 15u : 0u);
        EXPECT_EQ(CountEvents("target 4 "), withLeft ? 3u : 0u);
        EXPECT_EQ(CountEvents("target 5 "), 0u);
        EXPECT_EQ(log.Lines().size(), 1u) << "one line for the first enemy left undriven";
    }
}

TEST_F(LevelVehiclesTest, TheLastOpponentsCameraPresetsRemain) {
    // car0.xml is a bare camera element and car1.xml nests one in car. Later vehicles overwrite
    // values one by one, so distance 12 comes from car1, while height and angle stay at car0's 3
    // and 1.
    WriteBytes("data/descriptions/car0.xml", Bytes("<camera distance=\"9.5\" height=\"3\" angle=\"1\"/>"));
    WriteBytes("data/descriptions/car1.xml",
               Bytes("<car><camera distance=\"12\" height=\"high\"/></car>"));
    AddThreePaths();
    AddEnemies(3);
    level->CreateOpponents("level1");
    EXPECT_FLOAT_EQ(level->CameraSets[1].Distance, 12.0f);
    EXPECT_FLOAT_EQ(level->CameraSets[1].Height, 3.0f) << "a value that is not a number is skipped";
    EXPECT_FLOAT_EQ(level->CameraSets[1].Angle, 1.0f);
}

TEST_F(LevelVehiclesTest, CameraPresetsThatAreNoFiniteFloatAreSkipped) {
    // 1e300 overflows a float, and nan and -inf are not finite, so none of the three changes the
    // presets.
    WriteBytes("data/descriptions/car0.xml", Bytes("<camera distance=\"1e300\" height=\"nan\" angle=\"-inf\"/>"));
    const VehicleCameraSet before = level->CameraSets[1];
    AddThreePaths();
    AddEnemies(1);
    level->CreateOpponents("level1");
    EXPECT_EQ(level->CameraSets[1].Distance, before.Distance);
    EXPECT_EQ(level->CameraSets[1].Height, before.Height);
    EXPECT_EQ(level->CameraSets[1].Angle, before.Angle);
}

// A level file with race records beside its puzzle, loaded whole.
class LevelRaceLoadTest : public level_test::LevelPlayFixture {
protected:
    // Turns the polygon's sides into the spline segments of a path record with the given name.
    static SplineRecord PathThrough(const std::string& name, const std::vector<D3DXVECTOR3>& corners) {
        SplineRecord path;
        path.name = name;
        for (const scene_test::PathPoints& side : scene_test::Polygon(corners)) {
            path.segments.push_back(SplineSegment{side.start, side.control1, side.control2, side.end});
        }
        return path;
    }
    static SplineRecord Square(const std::string& name) {
        return PathThrough(name, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    }

    // The default names give main, left, right and one extra, "pit,5,2".
    bool LoadRaceLevel(bool timeMode, const std::vector<std::string>& names = {"c_path", "left", "right", "pit,5,2"}) {
        std::vector<SplineRecord> paths;
        for (const std::string& name : names) {
            paths.push_back(Square(name));
        }
        return LoadRaceLevelWithPaths(timeMode, paths);
    }
    bool LoadRaceLevelWithPaths(bool timeMode, const std::vector<SplineRecord>& paths) {
        // Starts from the fixture's golden level and adds a source, a checkpoint and two enemies,
        // all with the same turn. It then writes the result as level4 and loads it in the mode
        // asked.
        LevelFileData data = level_test::GoldenLevelData();
        for (LevelObjectRecord record :
             {level_test::Object("src_pump1", 1, 2, 3), level_test::Object("chk12_flag", 2, 4, 0.5f),
              level_test::Object("enemy1", 10, 0, 0), level_test::Object("enemy2", 20, 0, 0)}) {
            record.Rotation = {0.0f, 0.0f, 0.6f, 0.8f};
            data.Objects.push_back(record);
        }
        data.Paths = paths;
        level_test::WriteLevel("level4", WriteLevelFile(data));
        return level->Load("level4", false, timeMode);
    }

    ScratchFolder folder;
};

TEST_F(LevelRaceLoadTest, TheLoaderFilesRaceRecordsAndMakesOpponentsAfterTheTerrain) {
    ASSERT_TRUE(LoadRaceLevel(false));
    EXPECT_EQ(level->TileRecords.size(), 2u) << "race records are no tiles";
    // Loading mirrors file positions in x and y: src_pump1 at (1, 2, 3) is filed as "pump" at (-1,
    // -2, 3).
    EXPECT_EQ(level->Sources.at("pump"), D3DXVECTOR3(-1, -2, 3));
    ASSERT_EQ(level->CheckPoints.size(), 1u);
    EXPECT_EQ(level->CheckPoints[0].Object->GetPosition(), D3DXVECTOR3(-2, -4, 0.5f));
    EXPECT_EQ(level->PathSpline->GetPathName(), "c_path");
    EXPECT_EQ(level->GetRespawnSpline(), level->PathSpline);
    EXPECT_EQ(level->LeftSpline->GetPathName(), "left");
    EXPECT_EQ(level->ExtraSplineCount, 1);
    // The collision grid for this level is 150 by 150 cells.
    EXPECT_EQ(level->CollisionCellsX * level->CollisionCellsY, 150 * 150);
    ASSERT_EQ(level->Opponents.size(), 2u);
    EXPECT_EQ(level->Opponents[1]->GetName(), "pickup2");
    // enemy2 at file position (20, 0, 0) stands at (-20, 0, 2), two units above its record.
    EXPECT_EQ(level->Opponents[1]->GetPosition(), D3DXVECTOR3(-20, 0, 2));
    const std::vector<std::string>& models = services->models;
    // models lists loads as name@number in load order. Counting only from the terrain's entry
    // onward makes both bodies follow it.
    const auto terrain = std::find(models.begin(), models.end(), "level1.rdf@0");
    EXPECT_EQ(std::count(terrain, models.end(), "criminal.rdf@20"), 2) << "the bodies come after the terrain";
}

// The path view's path ("Data\spline.spl") runs round the mansion, far
// from the cars: a level file without a race path gives its vehicles no
// respawn route, and a respawn says so and moves nothing.
TEST_F(LevelRaceLoadTest, WithoutARacePathTheVehiclesHaveNoRespawnRoute) {
    {
        // A 500-unit square in data/spline.spl, which the loader takes as the path view's path.
        CPFileWriter writer("data/spline.spl");
        scene_test::WritePathRecord(writer, scene_test::Polygon({{0, 0, 0}, {500, 0, 0}, {500, 500, 0}, {0, 500, 0}}));
        ASSERT_EQ(writer.Save(), plat::S_OK);
    }
    // No c_path among the level's own paths.
    ASSERT_TRUE(LoadRaceLevel(false, {"left", "right"}));
    ASSERT_TRUE(level->PathSpline) << "the path view's";
    // PathSpline is set from spline.spl, yet the vehicles are given no respawn route from it.
    EXPECT_FALSE(level->GetRespawnSpline());
    ASSERT_EQ(level->Opponents.size(), 2u);
    // The opponent is treated as a CPPlayer so its respawn can be called.
    auto& vehicle = static_cast<CPPlayer&>(*level->Opponents[1]);
    const D3DXVECTOR3 before = vehicle.GetPosition();
    LogCapture log;
    vehicle.Spawn(true);
    EXPECT_EQ(vehicle.GetPosition(), before);
    EXPECT_TRUE(log.Contains("the vehicle has no respawn route"));
}

struct RouteCase {
    const char* name;
    std::vector<D3DXVECTOR3> corners;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class LevelRouteTest : public LevelRaceLoadTest, public ::testing::WithParamInterface<RouteCase> {};

// A race path with no room for its nodes is left out by name: the vehicles
// have no respawn route, and a respawn says so and moves nothing.
TEST_P(LevelRouteTest, ARouteWithoutRealLengthIsLeftOut) {
    // c_path gets the case's corners, while left and right are normal squares.
    ASSERT_TRUE(LoadRaceLevelWithPaths(false, {PathThrough("c_path", GetParam().corners), Square("left"),
                                               Square("right")}));
    // The log names the dropped path and its level file.
    EXPECT_TRUE(log.Contains("Path \"c_path\" of data\\levels\\level4.lvl"));
    EXPECT_FALSE(level->GetRespawnSpline());
    EXPECT_FALSE(level->PathSpline);
    ASSERT_EQ(level->Opponents.size(), 2u);
    auto& vehicle = static_cast<CPPlayer&>(*level->Opponents[1]);
    const D3DXVECTOR3 before = vehicle.GetPosition();
    vehicle.Spawn(true);
    EXPECT_EQ(vehicle.GetPosition(), before);
    EXPECT_TRUE(log.Contains("the vehicle has no respawn route"));
}

// Each corner list gives no real length over the ground: nothing, one point, a repeated point, one
// unit, or only vertical travel.
INSTANTIATE_TEST_SUITE_P(
    Routes, LevelRouteTest,
    ::testing::Values(RouteCase{"NoCorner", {}}, RouteCase{"OneCorner", {{5, 5, 0}}},
                      RouteCase{"TwoCornersOnOnePoint", {{5, 5, 0}, {5, 5, 0}}},
                      RouteCase{"CornersOneUnitApart", {{5, 5, 0}, {6, 5, 0}}},
                      RouteCase{"OnlyUpAndDown", {{0, 0, 0}, {0, 0, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelRaceLoadTest, TimeModeLoadsNoOpponents) {
    ASSERT_TRUE(LoadRaceLevel(true));
    EXPECT_TRUE(level->Opponents.empty());
    // Checkpoints are still filed in time mode; only opponents are left out.
    EXPECT_EQ(level->CheckPoints.size(), 1u);
}

}  // namespace
