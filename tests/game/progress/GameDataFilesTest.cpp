/*
 * Checks CPGameData's file-backed progress: profile lines read into a CarInfo set-up, InitPlayer
 * loading data/player.dat, SetDifficult taking coefficients from data/coeff.dat, AutoSetting
 * pricing a set-up from the part catalogues, CheckPlayerRecords placing times in the seven-row
 * score tables, and SaveScores writing a scrambled scores file. Each test gets a fresh fixture
 * with its own ScratchFolder and CPGameData, and writes any input file into place before the call
 * that reads it. Helpers build CarInfo, PartRecord and ScoreRecord values and rebuild the expected
 * score bytes, which SavedScores compares with the file read back through CPFileReader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/PFileReader.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class GameDataFilesTest : public ::testing::Test {
protected:
    // ResetSettings runs after every test because CoefficientsComeFromTheFileUnlessPlayingHard
    // writes g_Settings.cam_speed, which would otherwise reach later tests.
    ~GameDataFilesTest() override { ResetSettings(); }

    ScratchFolder scratch;
    CPGameData data;
};

// Names in the set-up's field order, the mine last.
CarInfo Car(std::vector<std::string> names, int32_t count) {
    // resize pads a short list with empty names and drops any past ten, so Car({"gun"}, 0) is a
    // set-up with only its first weapon; the count sits between the ninth name and the mine
    // because that is where CarInfo's braced fields take it.
    names.resize(10);
    return {names[0], names[1], names[2], names[3], names[4], names[5],
            names[6], names[7], names[8], count,    names[9]};
}

PartRecord Part(const std::string& name, int32_t price) {
    PartRecord part;
    part.Name = name;
    part.Price = price;
    return part;
}

ScoreRecord Time(const std::string& name, int32_t minutes, int32_t seconds, int32_t hundredths) {
    return {name, minutes, seconds, hundredths};
}

std::vector<std::string> Names(const CPGameData::ScoreTable& table) {
    std::vector<std::string> names;
    for (const ScoreRecord& row : table) {
        names.push_back(row.Name);
    }
    return names;
}

// Appends the value low byte first, so 3 becomes 03 00 00 00, the four-byte form the expected
// scores are built from.
void PutInt(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The unscrambled bytes of "Data\scores.dat".
std::vector<uint8_t> SavedScores() {
    CPFileReader reader("Data\\scores.dat", true);
    // A failed load returns an empty vector, which no expected byte list equals, so the comparing
    // test fails rather than passing on nothing.
    if (reader.Load() != plat::S_OK) {
        return {};
    }
    return {reader.GetData(), reader.GetData() + reader.GetLength()};
}

}  // namespace

// The cases show the line order: three weapons, the mine, armor, bumper, engine, super weapon, the
// count, then two equipment slots. A blank line is skipped rather than filling a field, a line
// trimmed to exactly "none" leaves its field empty while "NONE" is kept as a name, and the count
// takes its leading digits after spaces, so "  12 pieces" gives 12 and "many" gives 0.
TEST_F(GameDataFilesTest, ProfileLinesFillTheSetUpInFileOrder) {
    const struct {
        const char* name;
        std::string text;
        CarInfo car;
    } cases[] = {
        {"all none gives an empty set-up", "none\nnone\nnone\nnone\nnone\nnone\nnone\nnone\n0\nnone\nnone\n", {}},
        {"four lines fill the weapons and the mine", "w1\nw2\n\nw3\nmine\n",
         Car({"w1", "w2", "w3", "", "", "", "", "", "", "mine"}, 0)},
        {"every line in its field",
         "w1\nw2\nw3\nmine\narmor\nbumper\nengine\nsuper\n3\neq1\neq2\n",
         Car({"w1", "w2", "w3", "eq1", "eq2", "bumper", "engine", "armor", "super", "mine"}, 3)},
        {"the empty marker is case-sensitive and trimmed", "NONE\n  none  \n", Car({"NONE"}, 0)},
        {"a count that is no number is 0", "none\nnone\nnone\nnone\nnone\nnone\nnone\nnone\nmany\n", {}},
        {"a count reads its leading digits", "a\nb\nc\nd\ne\nf\ng\nh\n  12 pieces\n",
         Car({"a", "b", "c", "", "", "f", "g", "e", "h", "d"}, 12)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPGameData::ReadPlayer(reinterpret_cast<const uint8_t*>(c.text.data()),
                                         static_cast<uint32_t>(c.text.size())),
                  c.car)
            << c.name;
    }
}

// InitPlayer fills EditedCar and ActiveCar from the same profile; once data/player.dat is gone
// both fall back to an empty CarInfo instead of keeping the earlier load, and an empty set-up
// prices at 0.
TEST_F(GameDataFilesTest, InitPlayerCopiesTheProfileIntoBothSetUps) {
    WriteBytes("data/player.dat", Bytes("gun\nnone\nnone\nspikes\n"));
    data.InitPlayer();
    EXPECT_EQ(data.EditedCar.Weapon1, "gun");
    EXPECT_EQ(data.EditedCar.Mine, "spikes");
    EXPECT_EQ(data.ActiveCar, data.EditedCar);

    fs::remove("data/player.dat");
    data.InitPlayer();
    EXPECT_EQ(data.EditedCar, CarInfo{});
    EXPECT_EQ(data.ActiveCar, CarInfo{});
    EXPECT_EQ(data.AutoSetting(data.EditedCar), 0.0f);
}

// The cases show lines two to four giving damage, bonus and time with the first line never used,
// cam_speed 1 together with Difficult forcing all ones whatever the file says, and any bad line
// (too few lines, no number, infinity) leaving all three untouched rather than some of them.
TEST_F(GameDataFilesTest, CoefficientsComeFromTheFileUnlessPlayingHard) {
    const struct {
        const char* name;
        int32_t camSpeed;
        bool difficult;
        std::optional<std::string> file;
        float damage, bonus, time;
    } cases[] = {
        {"easy setting reads the file", 0, true, "9\n0.5\n2\n1.5e0\n", 0.5f, 2.0f, 1.5f},
        {"hard setting without the flag reads the file", 1, false, "9\n0.5\n2\n1.5\n", 0.5f, 2.0f, 1.5f},
        {"hard setting with the flag is all ones", 1, true, "9\n0.5\n2\n1.5\n", 1.0f, 1.0f, 1.0f},
        {"a missing file keeps the values", 0, false, std::nullopt, 3.0f, 3.0f, 3.0f},
        {"a short file keeps the values", 0, false, "1.0\n0.5\n", 3.0f, 3.0f, 3.0f},
        {"a line without a number keeps the values", 0, false, "1\n0.5\nlots\n1\n", 3.0f, 3.0f, 3.0f},
        {"a line of infinity keeps the values", 0, false, "1\n0.5\ninf\n1\n", 3.0f, 3.0f, 3.0f},
        {"the first line is not used", 0, false, "junk\n4\n5\n6\n", 4.0f, 5.0f, 6.0f},
    };
    for (const auto& c : cases) {
        // Each pass removes the previous pass's file so a std::nullopt case really runs without
        // coeff.dat.
        fs::remove("data/coeff.dat");
        if (c.file) {
            WriteBytes("data/coeff.dat", Bytes(*c.file));
        }
        g_Settings.cam_speed = c.camSpeed;
        data.Difficult = c.difficult;
        // Presetting 3.0 makes a result of 3.0 proof that SetDifficult overwrote nothing.
        data.DamageCoefficient = data.BonusCoefficient = data.TimeCoefficient = 3.0f;
        data.SetDifficult();
        EXPECT_EQ(data.DamageCoefficient, c.damage) << c.name;
        EXPECT_EQ(data.BonusCoefficient, c.bonus) << c.name;
        EXPECT_EQ(data.TimeCoefficient, c.time) << c.name;
    }
}

TEST_F(GameDataFilesTest, PriceAddsEachKnownPartOnce) {
    data.WeaponCatalogue.Add(Part("gun", 100));
    data.WeaponCatalogue.Add(Part("laser", 250));
    data.EquipmentCatalogue.Add(Part("radar", 30));
    data.ArmorCatalogue.Add(Part("plate", 40));
    data.BumperCatalogue.Add(Part("ram", 5));
    data.EngineCatalogue.Add(Part("v8", 7));
    data.MineCatalogue.Add(Part("spikes", 11));
    data.SuperWeaponCatalogue.Add(Part("nuke", 1000));
    data.WeaponCatalogue.Add(Part("gun", 120));  // a re-added part takes the new price

    // Each named part adds its catalogue price: gun twice at the re-added 120, laser 250, radar
    // 30, the empty equipment slot nothing, ram 5, v8 7, plate 40, spikes 11, and the super weapon
    // nuke multiplied by the count 2, giving 2583 in all.
    EXPECT_EQ(data.AutoSetting(Car({"gun", "laser", "gun", "radar", "", "ram", "v8", "plate", "nuke", "spikes"}, 2)),
              120 + 250 + 120 + 30 + 5 + 7 + 40 + 2000 + 11);
    // Names found in no catalogue add nothing, so even a count of 9 gives 0 when the super weapon
    // is unknown.
    EXPECT_EQ(data.AutoSetting(Car({"unknown", "", "", "", "", "", "", "", "nowhere"}, 9)), 0.0f);
    // Re-adding gun replaced its record instead of adding another, so the weapon catalogue still
    // holds two.
    EXPECT_EQ(data.WeaponCatalogue.GetRecords().size(), 2u);
}

TEST_F(GameDataFilesTest, BestTimesEnterTheirPlaceAndPushOutTheLast) {
    // Level 3 writes ScoreTables[2]: levels 1 to 6 map to tables 0 to 5, and 0, 7 and -1 are
    // refused below.
    CPGameData::ScoreTable& table = data.ScoreTables[2];
    EXPECT_TRUE(data.CheckPlayerRecords(3, Time("a", 1, 2, 50)));
    EXPECT_EQ(table[0].Name, "a");
    // b ties a at 1:02.50 and goes below it, so an equal time keeps the earlier row first.
    EXPECT_TRUE(data.CheckPlayerRecords(3, Time("b", 1, 2, 50)));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "b", "", "", "", "", ""}));
    // Empty rows hold 999:00.00, so a time equal to them does not enter; only a strictly better
    // time takes a place.
    EXPECT_FALSE(data.CheckPlayerRecords(3, Time("late", 999, 0, 0)));
    EXPECT_EQ(data.ScoreTables[0][0].Name, "") << "other tables untouched";

    for (const auto& [name, seconds] : {std::pair{"c", 10}, {"d", 20}, {"e", 30}, {"f", 40}, {"g", 50}}) {
        EXPECT_TRUE(data.CheckPlayerRecords(3, Time(name, 0, seconds, 0)));
    }
    EXPECT_EQ(Names(table), (std::vector<std::string>{"c", "d", "e", "f", "g", "a", "b"}));
    // The table is full with b last at 1:02.50, and 1:02.51 is slower, so it is refused.
    EXPECT_FALSE(data.CheckPlayerRecords(3, Time("eighth", 1, 2, 51)));
    // 0:45.99 lands between f at 40 s and g at 50 s and pushes b, the last row, out.
    EXPECT_TRUE(data.CheckPlayerRecords(3, Time("h", 0, 45, 99)));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"c", "d", "e", "f", "h", "g", "a"}));

    LogCapture log;
    for (int32_t outside : {0, 7, -1}) {
        EXPECT_FALSE(data.CheckPlayerRecords(outside, Time("x", 0, 0, 1))) << outside;
    }
    // Only the over-range level 7 is checked in the log.
    EXPECT_TRUE(log.Contains("no score table 7"));
}

TEST_F(GameDataFilesTest, ScoresFileHoldsEveryRecordInTableOrder) {
    ASSERT_TRUE(data.CheckPlayerRecords(2, Time("Ann", 1, 2, 50)));
    ASSERT_TRUE(data.SaveScores());

    std::vector<uint8_t> expected;
    // Expected layout, table by table and row by row: table index from 0, name length, name bytes,
    // minutes, seconds, hundredths, each integer four bytes low first. Ann entered through level
    // 2, so she is table 1, row 0, and every other row is the empty 999:00.00 record.
    for (uint32_t table = 0; table < 6; ++table) {
        for (int row = 0; row < 7; ++row) {
            const bool entered = table == 1 && row == 0;
            PutInt(expected, table);
            PutInt(expected, entered ? 3 : 0);
            if (entered) {
                expected.insert(expected.end(), {'A', 'n', 'n'});
            }
            PutInt(expected, entered ? 1 : 999);
            PutInt(expected, entered ? 2 : 0);
            PutInt(expected, entered ? 50 : 0);
        }
    }
    EXPECT_EQ(SavedScores(), expected);
    EXPECT_NE(ReadBytes("data/scores.dat"), expected) << "the file is scrambled";

    CPGameData fresh;
    ASSERT_TRUE(fresh.SaveScores());
    // With no names each row is five integers, 20 bytes, so 6 tables of 7 rows give 840.
    EXPECT_EQ(SavedScores().size(), 840u);
}

TEST_F(GameDataFilesTest, FailedScoreWriteLeavesTheOldFile) {
    fs::create_directories("data");
    ASSERT_TRUE(data.SaveScores());
    const std::vector<uint8_t> before = ReadBytes("data/scores.dat");
    // The new record makes the content differ from before, so any partly or fully written file
    // would show in the comparison.
    ASSERT_TRUE(data.CheckPlayerRecords(1, Time("new", 0, 1, 0)));
    LogCapture log;
    {
        // The limit lives only inside these braces and is set to half the old size, so the save
        // runs out of room midway and the later read is outside it.
        const FileSizeLimit diskFull(before.size() / 2);
        EXPECT_FALSE(data.SaveScores());
    }
    EXPECT_EQ(ReadBytes("data/scores.dat"), before);
    EXPECT_TRUE(log.Contains("Cannot save file Data\\scores.dat: cannot write"));
}
