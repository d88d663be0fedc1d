/*
 * Tests the script save functions against the slot files under DATA\Saves: the slot header, level
 * records and stamp, a medals file beside each slot, and how a new game chooses its slot. SlotFile
 * builds the bytes a slot should hold, field by field, so a save can be compared byte for byte.
 * The fixture sets up a scratch folder, a test clock, a log capture, the game data and a script
 * manager whose main script hears loaded missions. Tests write slot and medal files directly, run
 * Lua through ProbeResult or ProbeResults, and check the game data, the files and the log.
 * Parameterized suites cover damaged slots and medals, refused values, hostile slot names, failed
 * writes, disturbed folders, and saves killed at each system call; one test scans the sources for
 * save file names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/Budgets.h"
#include "core/PScriptHandles.h"
#include "core/PathResolver.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/PPlayer.h"
#include "platform/Clock.h"
#include "script/PScriptManager.h"
#include "scriptapi/SaveSlot.h"
#include "support/FileSizeLimit.h"
#include "support/FolderMode.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"
#include "support/SourcePaths.h"
#include "support/SystemCallSteps.h"

namespace {

using plat::win::SYSTEMTIME;

// Only the four fields the tests vary are set; a test that depends on the day of week, minute,
// second or milliseconds sets them on the result itself.
SYSTEMTIME Stamp(uint16_t year, uint16_t month, uint16_t day, uint16_t hour) {
    SYSTEMTIME stamp;
    stamp.wYear = year;
    stamp.wMonth = month;
    stamp.wDay = day;
    stamp.wHour = hour;
    return stamp;
}

// Slot file bytes written field by field, as the format lays them out.
class SlotFile {
public:
    // Little-endian, lowest byte first: 7 becomes 07 00 00 00.
    SlotFile& Int(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<uint8_t>(value >> shift));
        }
        return *this;
    }
    SlotFile& Short(uint16_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    // A 32-bit length followed by the raw bytes with no terminator, so "Alice" takes 9 bytes.
    SlotFile& Text(const std::string& text) {
        Int(static_cast<uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // The bit pattern is copied unchanged, so NaN and infinity are written exactly as given, as
    // the bad-slot cases need.
    SlotFile& Float(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return Int(bits);
    }
    // All eight fields, wDayOfWeek and wMilliseconds included, go out in SYSTEMTIME order as 16
    // bytes.
    SlotFile& Time(const SYSTEMTIME& t) {
        for (const uint16_t field :
             {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}) {
            Short(field);
        }
        return *this;
    }
    // A whole slot; level 1 holds the given result, the others none.
    static std::vector<uint8_t> Of(const std::string& profile, const std::string& player, const SYSTEMTIME& stamp,
                                   int32_t passed, int32_t mission, int32_t moves = 0, float time = 0.0f) {
        SlotFile file;
        file.Text(profile).Text(player).Time(stamp).Int(static_cast<uint32_t>(passed)).Int(
            static_cast<uint32_t>(mission));
        file.Int(static_cast<uint32_t>(moves)).Float(time);
        // Levels 2 to 30 hold zero moves and time. With level 1 that makes 30 records of 8 bytes,
        // 240 bytes after the header.
        for (int level = 2; level <= 30; ++level) {
            file.Int(0).Float(0.0f);
        }
        return file.bytes_;
    }
    // Gives access to files built field by field, such as MedalFile, rather than through Of.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class SaveFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the data folder is made; the saves folder under it is left for the game to create
        // when it first saves.
        std::filesystem::create_directory("data");
        // The game's stamps come from this clock, so a test can fix the time a save writes.
        plat::win::SetClock(&clock_);
        main_ = StartTestScript("main", "Update()");
        // The main script collects the commands a load sends, and MainHeard drains them.
        scripts_->AddScript(main_, {});
    }
    void TearDown() override {
        // The clock is detached before the fixture's clock_ is destroyed, and the script and its
        // manager are released before garbage is collected, so their objects can go in that
        // collection.
        plat::win::SetClock(nullptr);
        main_ = nullptr;
        scripts_.reset();
        CollectGarbage();
    }

    // The game's backslash path is resolved the way the game reads it; PutSlot uses the write side
    // of the same path.
    static std::string SlotPath(int slot) {
        return ResolveReadPath("DATA\\Saves\\save" + std::to_string(slot) + ".sav");
    }
    static void PutSlot(int slot, const std::vector<uint8_t>& bytes) {
        WriteBytes(ResolveWritePath("DATA\\Saves\\save" + std::to_string(slot) + ".sav"), bytes);
    }
    static std::vector<uint8_t> Slot(int slot) { return ReadBytes(SlotPath(slot)); }
    static std::string MedalsPath(int slot) {
        return ResolveReadPath("DATA\\Saves\\save" + std::to_string(slot) + ".med");
    }
    static void PutMedals(int slot, const std::vector<uint8_t>& bytes) {
        WriteBytes(ResolveWritePath("DATA\\Saves\\save" + std::to_string(slot) + ".med"), bytes);
    }
    static std::vector<uint8_t> Medals(int slot) { return ReadBytes(MedalsPath(slot)); }
    // Each slot's profile as GetSaves lists them, after the count.
    static std::string Saves() {
        // An empty, missing or damaged slot lists an empty name, which leaves an empty field:
        // "3:Alice,Bea," has slot 2 empty.
        return ProbeResult("local n, names = GetSaves() result = n .. ':' .. table.concat(names, ',')");
    }
    // Whether GetSaves lists each slot as damaged.
    static std::string Damaged() {
        // The sixth result of GetSaves is a table of damage flags, one for each slot.
        return ProbeResult("local n, names, passed, stamps, taken, damaged = GetSaves() "
                           "result = tostring(damaged[1]) .. ',' .. tostring(damaged[2]) .. ',' .. tostring(damaged[3])");
    }
    // Each command becomes its text followed by ';', so "mission(3);" is a single command.
    std::string MainHeard() {
        std::string heard;
        while (main_->NextCommand()) {
            heard += CommandText(*main_->GetCurrentCommand()) + ";";
        }
        return heard;
    }
    // What a new start of the game holds before a slot is loaded.
    void Restart() {
        // No slot is current (-1), one level counts as passed, and every medal and level record is
        // empty.
        data_.ProfileName.clear();
        data_.PlayerName.clear();
        data_.CurrentSlot = -1;
        data_.RacesPassed = 1;
        data_.Medals.fill(CPGameData::kNoMedal);
        data_.LevelRecords.fill(LevelRecord{});
    }
    static std::vector<uint8_t> Kept(const std::string& name) {
        return ReadBytes(ResolveReadPath("DATA\\Saves\\" + name));
    }
    void FillAllSlots() {
        // Slot 1 (20 May) is the oldest, then slot 2 (25 May), and slot 0 (1 June) is the newest.
        PutSlot(0, SlotFile::Of("A", "a", Stamp(2010, 6, 1, 9), 1, 1));
        PutSlot(1, SlotFile::Of("B", "b", Stamp(2010, 5, 20, 10), 1, 1));
        PutSlot(2, SlotFile::Of("C", "c", Stamp(2010, 5, 25, 8), 1, 1));
    }

    ScratchFolder folder_;
    LogCapture log_;
    plat::win::TestClock clock_;
    CPGameData data_;
    std::unique_ptr<CPScriptManager> scripts_ = std::make_unique<CPScriptManager>();
    CPRefPtr<CPLuaScript> main_;
};

TEST_F(SaveFunctionsTest, TheFirstSaveWritesSlot0ByteForByte) {
    // Every field of the stamp is fixed so the written time can match SlotFile::Of byte for byte.
    SYSTEMTIME now = Stamp(2011, 3, 14, 15);
    now.wDayOfWeek = 1;
    now.wMinute = 9;
    now.wSecond = 26;
    now.wMilliseconds = 535;
    clock_.SetLocalTime(now);
    data_.ProfileName = "Alice";
    data_.PlayerName = "Bob";
    data_.RacesPassed = 4;
    data_.CurrentMission = 7;
    data_.LevelRecords[0] = {12.5f, 33};

    ProbeResult("SaveGame()");
    const std::vector<uint8_t> written = Slot(0);
    // 280 = "Alice" 4 + 5, "Bob" 4 + 3, stamp 16, levels passed 4, mission 4, then 240 bytes of
    // level records.
    ASSERT_EQ(written.size(), 280u);
    EXPECT_EQ(written, SlotFile::Of("Alice", "Bob", now, 4, 7, 33, 12.5f));
    EXPECT_EQ(data_.CurrentSlot, 0);
    EXPECT_TRUE(std::filesystem::is_directory("data/Saves")) << "the saves folder is made on demand";

    data_.CurrentMission = 8;
    ProbeResult("SaveGame()");
    // Offset 36 is the mission's low byte: 9 + 7 for the two names, 16 for the stamp, 4 for levels
    // passed.
    EXPECT_EQ(Slot(0)[28 + 8], 8) << "the current slot again";
    // The second save stays in the current slot 0, so slot 1 is never created.
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
}

TEST_F(SaveFunctionsTest, ANewProfileStartsOverAndSavesToTheFirstEmptySlot) {
    data_.ProfileName = "Alice";
    data_.CurrentMission = 5;
    data_.Points = 9;
    data_.RacesPassed = 6;
    data_.Medals[0] = 1;
    data_.LevelRecords[3] = {8.0f, 3};
    // Setting the name the profile already has does not start the game over, so the slot chosen by
    // the first save stays current.
    ProbeResult("SaveGame() SetProfileName('Alice')");
    EXPECT_EQ(data_.CurrentSlot, 0) << "the same name changes nothing";
    EXPECT_EQ(ProbeResult("SetProfileName('Bea') SaveGame() result = GetProfileName()"), "Bea");
    EXPECT_EQ(data_.CurrentSlot, 1);
    // A new profile sets the mission and points back to 1 and clears the level records, while the
    // levels passed are kept.
    EXPECT_EQ(data_.CurrentMission, 1);
    EXPECT_EQ(data_.Points, 1);
    EXPECT_EQ(data_.LevelRecords[3].BestMoves, 0);
    EXPECT_EQ(data_.RacesPassed, 6) << "kept";
    EXPECT_EQ(data_.Medals[0], CPGameData::kNoMedal) << "medals go with the profile";
    // Alice stays in slot 0 and Bea takes the first empty slot, 1, leaving slot 2 empty.
    EXPECT_EQ(Saves(), "3:Alice,Bea,");
}

// A new game takes the place of the game saved longest ago only after a
// listing of the slots named it, as the new-game screen does.
TEST_F(SaveFunctionsTest, WithEverySlotFullTheOldestListedIsOverwritten) {
    FillAllSlots();
    data_.ProfileName = "New";
    // Before any listing the save is refused with "taken" and no slot is chosen; the log names
    // slot 1, the oldest.
    EXPECT_EQ(ProbeResults("SaveGame()"), "false,taken");
    EXPECT_EQ(data_.CurrentSlot, -1);
    EXPECT_EQ(Saves(), "3:A,B,C") << "listed only now";
    EXPECT_TRUE(log_.Contains("no listing of the slots named the one in slot 1 for a new game"));

    // The parentheses keep only the fifth result, the slot a new game would take. It counts from
    // 1, so 2 means slot 1, the oldest stamp.
    EXPECT_EQ(ProbeResults("(select(5, GetSaves()))"), "2");
    EXPECT_EQ(ProbeResults("SaveGame()"), "true");
    EXPECT_EQ(data_.CurrentSlot, 1);
    EXPECT_EQ(ReadSlot(1).Game.value_or(SaveSlot{}).ProfileName, "New");
    ProbeResult("SetProfileName('Newer')");
    // One listing allows the choice for one new game only; another new profile needs another
    // listing before it can save.
    EXPECT_EQ(ProbeResults("SaveGame()"), "false,taken") << "a listing names a game for one new game";
}

TEST_F(SaveFunctionsTest, EqualStampsGoToTheLowestSlotWhateverTheirMilliseconds) {
    // Slot 0 differs only in its milliseconds and day of week. Had those been compared, slot 0
    // would be the newest and slot 1 would be taken.
    SYSTEMTIME later = Stamp(2010, 1, 1, 0);
    later.wMilliseconds = 999;
    later.wDayOfWeek = 6;
    PutSlot(0, SlotFile::Of("A", "a", later, 1, 1));
    PutSlot(1, SlotFile::Of("B", "b", Stamp(2010, 1, 1, 0), 1, 1));
    PutSlot(2, SlotFile::Of("C", "c", Stamp(2010, 1, 1, 0), 1, 1));
    ProbeResult("GetSaves() SaveGame()");
    EXPECT_EQ(data_.CurrentSlot, 0);
}

TEST_F(SaveFunctionsTest, ADeletedSlotListsEmptyAndIsFilledNext) {
    FillAllSlots();
    // names[2] is slot 1's name, empty now. The slot file is left with zero bytes rather than
    // removed.
    EXPECT_EQ(ProbeResult("DeleteSave('save1.sav') local n, names = GetSaves() result = names[2]"), "");
    EXPECT_TRUE(Slot(1).empty());
    EXPECT_TRUE(std::filesystem::exists(SlotPath(1)));
    ProbeResult("SaveGame()");
    EXPECT_EQ(data_.CurrentSlot, 1);

    data_.CurrentSlot = 2;
    // The upper-case name still names slot 2, and the save goes back to the slot that was current.
    ProbeResult("DeleteSave('SAVE2.SAV') SaveGame()");
    EXPECT_EQ(data_.CurrentSlot, 2) << "deleting keeps the current slot";
    EXPECT_FALSE(Slot(2).empty());
}

TEST_F(SaveFunctionsTest, LoadingAnotherProfileStartsItOverThenTakesTheSlot) {
    data_.ProfileName = "Alice";
    data_.CurrentMission = 5;
    data_.Points = 9;
    data_.Medals[2] = 2;
    data_.LevelRecords[4] = {8.0f, 3};
    PutSlot(2, SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3, 10, 20.5f));
    ProbeResult("LoadGame('save2.sav')");
    EXPECT_EQ(data_.ProfileName, "Bea");
    EXPECT_EQ(data_.PlayerName, "Bo");
    EXPECT_EQ(data_.CurrentSlot, 2);
    EXPECT_EQ(data_.RacesPassed, 6);
    // The slot's mission field is loaded into Points, while CurrentMission is set back to 1 by the
    // change of profile; the main script hears the loaded value as mission(3).
    EXPECT_EQ(data_.Points, 3) << "the stored mission";
    EXPECT_EQ(data_.CurrentMission, 1) << "reset by the new profile, not loaded";
    EXPECT_EQ(data_.LevelRecords[0].BestMoves, 10);
    EXPECT_FLOAT_EQ(data_.LevelRecords[0].BestTime, 20.5f);
    EXPECT_EQ(data_.LevelRecords[4].BestMoves, 0);
    // PutSlot writes no .med file, so the slot loads with no medals.
    EXPECT_EQ(data_.Medals[2], CPGameData::kNoMedal) << "a slot saved before medals were kept brings none";
    EXPECT_EQ(MainHeard(), "mission(3);");
}

// Slot 0 takes a new player over another player's game only once a
// listing of the slots showed that game there.
TEST_F(SaveFunctionsTest, NewPlayerOverwritesTheListedSlot0AndKeepsTheCurrentSlot) {
    FillAllSlots();
    data_.ProfileName = "Zed's";
    data_.CurrentSlot = 2;
    // NewPlayer writes slot 0 even though slot 2 is current. It is refused while slot 0 holds A
    // unlisted, yet the player name is taken anyway.
    EXPECT_EQ(ProbeResults("NewPlayer('Zed')"), "false,taken");
    EXPECT_EQ(data_.PlayerName, "Zed");
    EXPECT_TRUE(log_.Contains("NewPlayer: save slot 0 holds another game (A) that no listing of the slots showed"));
    EXPECT_EQ(Saves(), "3:A,B,C");

    // After the listing both calls succeed; the second finds slot 0 already holding this game. The
    // current slot stays 2.
    EXPECT_EQ(ProbeResults("NewPlayer('Zed'), NewPlayer('Zoe')"), "true,true");
    EXPECT_EQ(data_.CurrentSlot, 2);
    EXPECT_EQ(Saves(), "3:Zed's,B,C");
    EXPECT_EQ(ReadSlot(0).Game.value_or(SaveSlot{}).PlayerName, "Zoe");
}

TEST_F(SaveFunctionsTest, AnEmptySlotListsEmptyLoadsNothingAndIsFree) {
    // A zero-byte slot counts as free rather than damaged: loading it logs that it holds no game,
    // and the next save takes it.
    PutSlot(0, {});
    PutSlot(1, SlotFile::Of("B", "b", Stamp(2010, 1, 1, 0), 1, 1));
    data_.ProfileName = "Alice";
    ProbeResult("LoadGame('save0.sav')");
    EXPECT_EQ(data_.ProfileName, "Alice");
    EXPECT_TRUE(log_.Contains("save slot 0 holds no game"));
    EXPECT_EQ(Saves(), "3:,B,");
    ProbeResult("SaveGame()");
    EXPECT_EQ(data_.CurrentSlot, 0);
}

// A slot file that is no slot the game could have written.
struct BadSlotCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
};

void PrintTo(const BadSlotCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> WithoutLastByte(std::vector<uint8_t> bytes) {
    bytes.pop_back();
    return bytes;
}

std::vector<uint8_t> WithProfileLength(std::vector<uint8_t> bytes, uint8_t highByte) {
    // Byte 3 is the high byte of the profile's 32-bit length. With "A" the length becomes
    // 0x7F000001, far past the end of the file.
    bytes[3] = highByte;
    return bytes;
}

std::vector<uint8_t> WithByteMore(std::vector<uint8_t> bytes) {
    bytes.push_back(0);
    return bytes;
}

// A valid slot in which each bad case changes one field.
std::vector<uint8_t> GoodSlot(int32_t passed = 1, int32_t mission = 1, int32_t moves = 0, float time = 0.0f) {
    return SlotFile::Of("A", "a", Stamp(2010, 1, 1, 0), passed, mission, moves, time);
}

class BadSlotTest : public SaveFunctionsTest, public ::testing::WithParamInterface<BadSlotCase> {};

TEST_P(BadSlotTest, IsKeptByteForByteReportedAndNeverLoaded) {
    // Slot 1 is left missing and slot 2 holds a game, so a save that skips the damaged slot 0 has
    // to land in slot 1.
    PutSlot(0, GetParam().bytes);
    PutSlot(2, SlotFile::Of("C", "c", Stamp(2010, 1, 1, 0), 1, 1));
    data_.ProfileName = "Alice";
    data_.Points = 9;
    ProbeResult("LoadGame('save0.sav')");
    EXPECT_EQ(data_.ProfileName, "Alice");
    EXPECT_EQ(data_.Points, 9);
    EXPECT_EQ(data_.CurrentSlot, -1);
    EXPECT_EQ(MainHeard(), "");
    EXPECT_TRUE(log_.Contains(std::string("LoadGame: save slot 0 is damaged (") + GetParam().why));
    // Slot 0 (damaged) and slot 1 (missing) both list empty names; Damaged tells them apart.
    EXPECT_EQ(Saves(), "3:,,C");
    EXPECT_EQ(Damaged(), "true,false,false") << "listed as damaged, not as empty";
    EXPECT_TRUE(log_.Contains("GetSaves: save slot 0 is damaged"));
    ProbeResult("SaveGame()");
    EXPECT_EQ(data_.CurrentSlot, 1) << "the first missing slot, not the damaged one";
    // The damaged file is never written over or kept aside here; it keeps the exact bytes of the
    // case.
    EXPECT_EQ(Slot(0), GetParam().bytes);
    EXPECT_TRUE(log_.Contains("SaveGame: save slot 0 is damaged"));
}

// The cases name the damage found. A text file, a name running past the end, or a byte too few
// read as cut short. One extra byte reads as 1 byte past. Over 1 MiB is larger than a slot can be.
// In a file of the right length, one field is out of range: levels passed −1, mission 0, or level
// 1's moves or time negative, NaN or infinite.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSlotTest,
    ::testing::Values(BadSlotCase{"ThreeBytes", {5, 0, 0}, "it is cut short"},
                      BadSlotCase{"OneByteShort", WithoutLastByte(GoodSlot()), "it is cut short"},
                      BadSlotCase{"NameLongerThanTheFile", WithProfileLength(GoodSlot(), 0x7F), "it is cut short"},
                      BadSlotCase{"OneByteTooMany", WithByteMore(GoodSlot()), "it goes on 1 bytes past"},
                      BadSlotCase{"TextFile", Bytes("menu;menu;Esc;false\r\n"), "it is cut short"},
                      BadSlotCase{"LargerThanASlotCanBe", std::vector<uint8_t>((1 << 20) + 1, 'x'),
                                  "it is larger than a slot can be"},
                      BadSlotCase{"NegativeLevelsPassed", GoodSlot(-1), "its levels passed, -1, are out of range"},
                      BadSlotCase{"MissionZero", GoodSlot(1, 0), "its mission, 0, is out of range"},
                      BadSlotCase{"NegativeMoves", GoodSlot(1, 1, -5), "its best result of level 1"},
                      BadSlotCase{"TimeNotANumber", GoodSlot(1, 1, 3, std::nanf("")), "its best result of level 1"},
                      BadSlotCase{"TimeEndless", GoodSlot(1, 1, 3, INFINITY), "its best result of level 1"},
                      BadSlotCase{"NegativeTime", GoodSlot(1, 1, 3, -2.0f), "its best result of level 1"}),
    [](const ::testing::TestParamInfo<BadSlotCase>& info) { return std::string(info.param.name); });

// One little-endian number per level of the medal table; level 1 first.
std::vector<uint8_t> MedalFile(std::initializer_list<int32_t> firstLevels) {
    SlotFile file;
    size_t level = 0;
    for (const int32_t medal : firstLevels) {
        file.Int(static_cast<uint32_t>(medal));
        ++level;
    }
    for (; level < CPGameData::kMedalCount; ++level) {
        file.Int(CPGameData::kNoMedal);
    }
    return file.Bytes();
}

TEST_F(SaveFunctionsTest, TheMedalsAreSavedBesideTheSlotAndComeBackWithIt) {
    data_.ProfileName = "Alice";
    data_.Medals[0] = 1;
    data_.Medals[4] = 3;
    ProbeResult("SaveGame()");
    // 4 is the value GetLevelMedal gives for no medal.
    EXPECT_EQ(ProbeResult("SetProfileName('Bea') result = GetLevelMedal(1)"), "4") << "a new player has none";
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetLevelMedal(1) .. ',' .. GetLevelMedal(5)"), "1,3");
}

TEST_F(SaveFunctionsTest, ASlotSavedBeforeMedalsWereKeptLoadsWithoutMedals) {
    PutSlot(0, SlotFile::Of("Alice", "Al", Stamp(2010, 1, 1, 0), 2, 3, 10, 20.5f));
    data_.ProfileName = "Alice";
    data_.Medals[0] = 1;
    // A call inside a concatenation is cut to its first result, so GetLevelMovesAndTime gives only
    // the moves, 10.
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetLevelMedal(1) .. ',' .. GetLevelMovesAndTime(1)"),
              "4,10");
    EXPECT_EQ(data_.CurrentSlot, 0);
}

TEST_F(SaveFunctionsTest, DeletingASlotEmptiesItsMedalsToo) {
    data_.ProfileName = "Alice";
    data_.Medals[0] = 2;
    ProbeResult("SaveGame() DeleteSave('save0.sav')");
    EXPECT_TRUE(Slot(0).empty());
    EXPECT_TRUE(Medals(0).empty());
    ProbeResult("SetProfileName('Bea') SaveGame()");
    Restart();
    // Bea's own save to slot 0 wrote a new medals file, so no medal comes back from Alice's
    // earlier one.
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetProfileName() .. GetLevelMedal(1)"), "Bea4")
        << "the new game's own medals, none";
}

// Medals that name another game than the slot beside them: the slot loads
// without them, and they are kept aside before the next save writes its own.
TEST_F(SaveFunctionsTest, MedalsOfAnotherGameAreNotLoadedAndAreKeptAside) {
    data_.ProfileName = "Alice";
    data_.Medals.fill(1);
    // Alice is saved all gold in slot 0. SetProfileName then starts Bea with no medals except 3 at
    // level 2, and she is saved to slot 1.
    ProbeResult("SaveGame() SetProfileName('Bea') SetLevelMedal(2, 3) SaveGame()");
    const std::vector<uint8_t> beas = Medals(1);
    // Bea's medals are put beside Alice's slot, so they name another game than that slot.
    PutMedals(0, beas);
    Restart();
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetProfileName() .. GetLevelMedal(1) .. GetLevelMedal(2)"),
              "Alice44");
    EXPECT_TRUE(log_.Contains("DATA\\Saves\\save0.med is damaged (it holds no medals of the game beside it); the slot "
                              "is read without its medals"));
    ProbeResult("SetLevelMedal(1, 2) SaveGame()");
    // Before Alice's new medals are written, Bea's file is kept aside byte for byte.
    EXPECT_EQ(Kept("save0.damaged.med"), beas);
    Restart();
    log_.Clear();
    // Level 1 now has the new medal 2 and level 2 has none, while slot 1 still loads Bea's 3 at
    // level 2.
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetLevelMedal(1) .. GetLevelMedal(2)"), "24");
    EXPECT_EQ(ProbeResult("LoadGame('save1.sav') result = GetLevelMedal(1) .. GetLevelMedal(2)"), "43");
    EXPECT_FALSE(log_.Contains("damaged"));
}

// A medals file that is no medals file the game could have written, and
// the medals of levels 1 to 4 that are kept from it.
struct BadMedalsCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
    std::vector<int32_t> kept;
};

void PrintTo(const BadMedalsCase& c, std::ostream* out) { *out << c.name; }

class BadMedalsTest : public SaveFunctionsTest, public ::testing::WithParamInterface<BadMedalsCase> {};

// The slot loads with the medals that read well; the next save writes them
// with the new one, the damaged file is kept aside as it was, and after a
// restart the game loads what was saved.
TEST_P(BadMedalsTest, KeepTheMedalsThatReadWellAndTheDamagedFileAside) {
    const BadMedalsCase& c = GetParam();
    PutSlot(0, SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3, 10, 20.5f));
    PutMedals(0, c.bytes);
    // This medal is set before the load, so the result shows the load replaced it.
    data_.Medals[0] = 1;
    const std::string medals = "GetLevelMedal(1) .. GetLevelMedal(2) .. GetLevelMedal(3) .. GetLevelMedal(4)";
    std::string kept;
    for (const int32_t medal : c.kept) {
        kept += std::to_string(medal);
    }
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = " + medals), kept);
    EXPECT_EQ(data_.ProfileName, "Bea");
    EXPECT_EQ(data_.LevelRecords[0].BestMoves, 10);
    EXPECT_TRUE(log_.Contains(std::string("DATA\\Saves\\save0.med is damaged (") + c.why));

    ProbeResult("SetLevelMedal(4, 1) SaveGame()");
    // The save sets level 4 to 1, so only the last digit of the expected medals changes.
    kept.back() = '1';
    EXPECT_EQ(Kept("save0.damaged.med"), c.bytes);
    EXPECT_TRUE(log_.Contains("save0.med is damaged (" + std::string(c.why) +
                              "); it is kept as DATA\\Saves\\save0.damaged.med"));
    Restart();
    log_.Clear();
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = " + medals), kept);
    EXPECT_FALSE(log_.Contains("damaged"));
}

// Writes one little-endian number at byte 4 × (level − 1); level 16 fills bytes 60 to 63, the last
// four of the 64.
std::vector<uint8_t> WithMedalOf(int level, int32_t medal, std::vector<uint8_t> bytes = MedalFile({})) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes[4 * (level - 1) + shift / 8] = static_cast<uint8_t>(static_cast<uint32_t>(medal) >> shift);
    }
    return bytes;
}

// Out of range means outside 1 to 4, and such a number drops only its own level: INT32_MIN at
// level 1 leaves level 2's 2. A file of the wrong length keeps the whole numbers at its start, so
// six bytes keep level 1's 1 and 65 bytes keep the 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMedalsTest,
    ::testing::Values(
        BadMedalsCase{"ThreeMedalsAndAZero", WithMedalOf(16, 0, MedalFile({1, 2, 3})),
                      "the medal of level 16, 0, is out of range", {1, 2, 3, 4}},
        BadMedalsCase{"OneMedalCutShort", {1, 0, 0, 0, 2, 0}, "it holds 6 bytes, not 64", {1, 4, 4, 4}},
        BadMedalsCase{"TenJunkBytes", {0x9C, 0xFF, 0x31, 0x07, 0xEE, 0x00, 0x10, 0x80, 0x42, 0x42},
                      "it holds 10 bytes, not 64", {4, 4, 4, 4}},
        BadMedalsCase{"OneByteTooMany", WithByteMore(MedalFile({2, 3})), "it holds 65 bytes, not 64", {2, 3, 4, 4}},
        BadMedalsCase{"MedalAboveNone", WithMedalOf(3, 7, MedalFile({1, 1})),
                      "the medal of level 3, 7, is out of range", {1, 1, 4, 4}},
        BadMedalsCase{"MedalBelowZero", WithMedalOf(16, -1), "the medal of level 16, -1, is out of range",
                      {4, 4, 4, 4}},
        BadMedalsCase{"MedalLeastWhole", WithMedalOf(1, INT32_MIN, MedalFile({4, 2})),
                      "the medal of level 1, -2147483648, is out of range", {4, 2, 4, 4}},
        BadMedalsCase{"LargerThanAFileCanBe", std::vector<uint8_t>((1 << 20) + 1, 'x'),
                      "it is larger than a medals file can be", {4, 4, 4, 4}}),
    [](const ::testing::TestParamInfo<BadMedalsCase>& info) { return std::string(info.param.name); });

// A slot file that is damaged when the game writes its slot again: the
// call that writes it, and the damage.
struct DamagedSlotWriteCase {
    const char* name;
    const char* call;
    std::vector<uint8_t> bytes;
    const char* why;
};

void PrintTo(const DamagedSlotWriteCase& c, std::ostream* out) { *out << c.name; }

class DamagedSlotWriteTest : public SaveFunctionsTest, public ::testing::WithParamInterface<DamagedSlotWriteCase> {};

// The game is written and loads after a restart; the damaged file is kept
// aside byte for byte, and a second one beside the first.
TEST_P(DamagedSlotWriteTest, KeepsTheDamagedFileAsideAndWritesTheGame) {
    const DamagedSlotWriteCase& c = GetParam();
    PutSlot(0, c.bytes);
    data_.ProfileName = "Alice";
    // The damaged slot is the current one, so the call has to write over it.
    data_.CurrentSlot = 0;
    data_.RacesPassed = 5;
    ProbeResult(c.call);
    // The damaged file is kept aside first, with its bytes unchanged.
    EXPECT_EQ(Kept("save0.damaged.sav"), c.bytes);
    EXPECT_TRUE(log_.Contains("DATA\\Saves\\save0.sav is damaged (" + std::string(c.why) +
                              "); it is kept as DATA\\Saves\\save0.damaged.sav"));
    Restart();
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetProfileName() .. GetNumRacesPassed()"), "Alice5");

    // Damaging the slot again and writing keeps a second copy as -2, and the first copy is left as
    // it was.
    PutSlot(0, c.bytes);
    ProbeResult(c.call);
    EXPECT_EQ(Kept("save0.damaged.sav"), c.bytes);
    EXPECT_EQ(Kept("save0.damaged-2.sav"), c.bytes);
}

const std::vector<uint8_t> kTenJunkBytes = {0x9C, 0xFF, 0x31, 0x07, 0xEE, 0x00, 0x10, 0x80, 0x42, 0x42};
// 2 << 20 is 2 MiB, past the 1 MiB size beyond which a slot reads as too large.
const std::vector<uint8_t> kTwoMegabytes(2 << 20, 'j');

INSTANTIATE_TEST_SUITE_P(
    Calls, DamagedSlotWriteTest,
    ::testing::Values(
        DamagedSlotWriteCase{"NewPlayerOverTenJunkBytes", "NewPlayer('Al')", kTenJunkBytes, "it is cut short"},
        DamagedSlotWriteCase{"NewPlayerOverTwoMegabytes", "NewPlayer('Al')", kTwoMegabytes,
                             "it is larger than a slot can be"},
        DamagedSlotWriteCase{"SaveGameOverTenJunkBytes", "SaveGame()", kTenJunkBytes, "it is cut short"},
        DamagedSlotWriteCase{"SaveGameOverTwoMegabytes", "SaveGame()", kTwoMegabytes,
                             "it is larger than a slot can be"}),
    [](const ::testing::TestParamInfo<DamagedSlotWriteCase>& info) { return std::string(info.param.name); });

// Names as long as a slot takes: the slot written with both loads again
// after a restart, with all the progress it holds.
TEST_F(SaveFunctionsTest, TheLongestNamesASlotTakesLoadAgain) {
    const std::string longest = std::to_string(SaveSlot::kMostNameBytes);
    ProbeResult("SetProfileName(string.rep('e', " + longest + ")) SetPlayerName(string.rep('p', " + longest +
                ")) SetNumRacesPassed(5) SetLevelMedal(1, 2) SaveGame()");
    // Two names of the greatest length give the largest slot file there can be.
    EXPECT_EQ(Slot(0).size(), kMostSaveSlotBytes);
    Restart();
    EXPECT_EQ(ProbeResult("LoadGame('save0.sav') result = GetNumRacesPassed() .. GetLevelMedal(1)"), "52");
    // The loaded name reads back cut to 12 bytes, as the listing shows.
    EXPECT_EQ(data_.ProfileName, "eeeeeeeeeeee");
    EXPECT_EQ(Saves(), "3:eeeeeeeeeeee,,");
}

// A value no slot can hold, set by a script: the call is logged and
// changes nothing, so the slot saved after it loads again.
struct RefusedProgressCase {
    const char* name;
    const char* call;
    const char* logged;
    // What the script reads back after the call.
    const char* read;
    const char* kept;
};

void PrintTo(const RefusedProgressCase& c, std::ostream* out) { *out << c.name; }

class RefusedProgressTest : public SaveFunctionsTest, public ::testing::WithParamInterface<RefusedProgressCase> {};

TEST_P(RefusedProgressTest, IsLoggedAndTheSlotSavedLoadsAgain) {
    const RefusedProgressCase& c = GetParam();
    data_.ProfileName = "Alice";
    // tostring uses only the read's first result, and the save runs after the refused call.
    EXPECT_EQ(ProbeResult(std::string(c.call) + " result = tostring(" + c.read + ") SaveGame()"), c.kept);
    EXPECT_TRUE(log_.Contains(c.logged));
    // Renaming to Bea and loading slot 0 brings Alice back only if the slot reads whole.
    ProbeResult("SetProfileName('Bea') LoadGame('save0.sav')");
    EXPECT_EQ(data_.ProfileName, "Alice");
    EXPECT_EQ(data_.CurrentSlot, 0);
    EXPECT_FALSE(log_.Contains("damaged"));
    EXPECT_EQ(Saves(), "3:Alice,,");
}

// Each refused call leaves the value at its default, moves 0, levels passed 1, mission 1, medal 4,
// and the names as Alice and empty. SetCurrentRace is logged under SetCurrentMission. The messages
// give the ranges 0 to 30, 1 to 31 and 1 to 4.
INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedProgressTest,
    ::testing::Values(
        RefusedProgressCase{"MovesBelowZero", "SetLevelMovesAndTime(2, -3, 5)",
                            "SetLevelMovesAndTime, field \"moves\": -3 is not a number at least 0",
                            "GetLevelMovesAndTime(2)", "0"},
        RefusedProgressCase{"TimeBelowZero", "SetLevelMovesAndTime(2, 3, -1)",
                            "SetLevelMovesAndTime, field \"time\": -1 is not a number at least 0",
                            "GetLevelMovesAndTime(2)", "0"},
        RefusedProgressCase{"TimeNotANumber", "SetLevelMovesAndTime(2, 3, 0/0)",
                            "SetLevelMovesAndTime, field \"time\": nan", "GetLevelMovesAndTime(2)", "0"},
        RefusedProgressCase{"TimeEndless", "SetLevelMovesAndTime(2, 3, 1/0)",
                            "SetLevelMovesAndTime, field \"time\": inf", "GetLevelMovesAndTime(2)", "0"},
        RefusedProgressCase{"LevelsPassedPastTheLast", "SetNumRacesPassed(31)",
                            "SetNumRacesPassed, field \"levels passed\": 31 is not a number from 0 to 30",
                            "GetNumRacesPassed()", "1"},
        RefusedProgressCase{"LevelsPassedBelowZero", "SetNumRacesPassed(-1)",
                            "SetNumRacesPassed, field \"levels passed\": -1", "GetNumRacesPassed()", "1"},
        RefusedProgressCase{"MissionZero", "SetCurrentMission(0)",
                            "SetCurrentMission, field \"mission\": 0 is not a number from 1 to 31",
                            "GetCurrentMission()", "1"},
        RefusedProgressCase{"RaceFortyThroughTheOtherName", "SetCurrentRace(40)",
                            "SetCurrentMission, field \"mission\": 40", "GetCurrentRace()", "1"},
        RefusedProgressCase{"MedalZero", "SetLevelMedal(1, 0)",
                            "SetLevelMedal, field \"medal\": 0 is not a number from 1 to 4", "GetLevelMedal(1)",
                            "4"},
        RefusedProgressCase{"MedalBelowZero", "SetLevelMedal(1, -1)", "SetLevelMedal, field \"medal\": -1",
                            "GetLevelMedal(1)", "4"},
        RefusedProgressCase{"LevelsPassedNotANumber", "SetNumRacesPassed(0/0)",
                            "SetNumRacesPassed, field \"levels passed\": nan", "GetNumRacesPassed()", "1"},
        RefusedProgressCase{"LevelsPassedText", "SetNumRacesPassed('five')",
                            "SetNumRacesPassed, field \"levels passed\": a string is not a number",
                            "GetNumRacesPassed()", "1"},
        RefusedProgressCase{"LevelsPassedNil", "SetNumRacesPassed(nil)",
                            "SetNumRacesPassed, field \"levels passed\": a nil is not a number",
                            "GetNumRacesPassed()", "1"},
        RefusedProgressCase{"ProfileNameLongerThanASlotHolds", "SetProfileName(string.rep('e', 1048576))",
                            "SetProfileName: a name of 1048576 bytes is longer than a save slot holds",
                            "GetProfileName()", "Alice"},
        RefusedProgressCase{"PlayerNameLongerThanASlotHolds", "SetPlayerName(string.rep('p', 1048576))",
                            "SetPlayerName: a name of 1048576 bytes is longer than a save slot holds",
                            "GetPlayerName()", ""},
        RefusedProgressCase{"NewPlayerNameLongerThanASlotHolds", "NewPlayer(string.rep('p', 524153))",
                            "NewPlayer: a name of 524153 bytes is longer than a save slot holds",
                            "GetPlayerName()", ""}),
    [](const ::testing::TestParamInfo<RefusedProgressCase>& info) { return std::string(info.param.name); });

TEST_F(SaveFunctionsTest, WithEverySlotDamagedNothingIsWritten) {
    for (int slot = 0; slot < 3; ++slot) {
        // Three bytes read as a damaged slot, so no slot is left free or empty.
        PutSlot(slot, {1, 2, 3});
    }
    ProbeResult("SaveGame()");
    EXPECT_EQ(data_.CurrentSlot, -1);
    for (int slot = 0; slot < 3; ++slot) {
        // Each slot keeps its three bytes.
        EXPECT_EQ(Slot(slot), (std::vector<uint8_t>{1, 2, 3}));
    }
    EXPECT_TRUE(log_.Contains("every save slot is damaged"));
}

TEST_F(SaveFunctionsTest, ANameLongerThanTheEditBoxIsCutOnLoading) {
    const std::string longName(100000, 'N');
    PutSlot(1, SlotFile::Of(longName, longName, Stamp(2010, 1, 1, 0), 2, 3));
    // The listing shows slot 1's 100000-byte profile cut to its first 12 bytes.
    EXPECT_EQ(Saves(), "3:,NNNNNNNNNNNN,");
    ProbeResult("LoadGame('save1.sav')");
    EXPECT_EQ(data_.ProfileName, "NNNNNNNNNNNN");
    EXPECT_EQ(data_.PlayerName, "NNNNNNNNNNNN");
    EXPECT_EQ(data_.CurrentSlot, 1);
}

// A slot name from a script that names no slot, as Lua source.
struct HostileNameCase {
    const char* name;
    const char* lua;
};

void PrintTo(const HostileNameCase& c, std::ostream* out) { *out << c.name; }

class HostileNameTest : public SaveFunctionsTest, public ::testing::WithParamInterface<HostileNameCase> {};

TEST_P(HostileNameTest, TouchesNoFileAndLoadsNothing) {
    PutSlot(0, SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3));
    const std::vector<uint8_t> slot0 = Slot(0);
    // The subfolder exists so a name like 'sub/save0.sav' could reach a real path.
    std::filesystem::create_directories("data/Saves/sub");
    // The count covers folders and files alike, everywhere under the working directory.
    const auto filesBefore = std::distance(std::filesystem::recursive_directory_iterator("."), {});
    data_.ProfileName = "Alice";
    // Each name goes through DeleteSave, LoadGame and SaveGame. The save is a new game for Alice,
    // and the only file writes expected are its slot 1 and medals.
    ProbeResult(std::string("local name = ") + GetParam().lua + " DeleteSave(name) LoadGame(name) SaveGame()");
    EXPECT_EQ(Slot(0), slot0) << "only the chosen slot 1 was written, with its medals";
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator("."), {}), filesBefore + 2);
    EXPECT_FALSE(std::filesystem::exists("../x"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/brackenfold_slot_probe"));
    EXPECT_EQ(data_.ProfileName, "Alice");
    EXPECT_TRUE(log_.Contains("names no save slot"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    ::testing::Values(HostileNameCase{"ParentFolder", "'../x'"}, HostileNameCase{"Absolute", "'/tmp/brackenfold_slot_probe'"},
                      HostileNameCase{"FourthSlot", "'save3.sav'"},
                      HostileNameCase{"SlotThenParents", "'save0.sav/../../x'"},
                      HostileNameCase{"Subfolder", "'sub/save0.sav'"},
                      HostileNameCase{"VeryLong", "string.rep('a', 10000)"},
                      HostileNameCase{"NulInside", "'save0.sav\\0x'"}, HostileNameCase{"Empty", "''"},
                      HostileNameCase{"ShortName", "'sav'"}),
    [](const ::testing::TestParamInfo<HostileNameCase>& info) { return std::string(info.param.name); });

TEST_F(SaveFunctionsTest, AFailedWriteKeepsTheOldSlot) {
    PutSlot(0, SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3));
    const std::vector<uint8_t> old = Slot(0);
    ProbeResult("LoadGame('save0.sav')");
    {
        // Files are capped at 100 bytes while the block lasts, so a 280-byte slot cannot be
        // written by either call.
        const FileSizeLimit diskFull(100);
        ProbeResult("SaveGame() NewPlayer('Zed')");
    }
    EXPECT_EQ(Slot(0), old);
    // The loaded slot stays current after the failed writes.
    EXPECT_EQ(data_.CurrentSlot, 0);
    EXPECT_TRUE(log_.Contains("Save slot 0 was not written"));
}

TEST_F(SaveFunctionsTest, NamesOfPlayerProfileAndVehicle) {
    const CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    vehicle->SetModelName("jeep");
    const CPRefPtr<CPGameObject> box(new CPGameObject("box"));
    const auto ref = [](CPRefObject* object) {
        return "StringToPointer('" + CPScriptHandles::Format(object) + "')";
    };
    // With an argument, GetPlayerName looks for a vehicle: nil and the handle '1' answer empty
    // like the crate, and the jeep answers its model name.
    EXPECT_EQ(ProbeResult("SetPlayerName('Ann') SetProfileName('P') "
                          "result = GetPlayerName() .. '|' .. GetProfileName() .. '|' .. GetPlayerName(nil) .. '|' .. "
                          "GetPlayerName(StringToPointer('1')) .. '|' .. GetPlayerName(" +
                          ref(vehicle.Get()) + ") .. '|' .. GetPlayerName(" + ref(box.Get()) + ")"),
              "Ann|P|||jeep|")
        << "a vehicle answers its model name; an object that is no vehicle none";
}

TEST_F(SaveFunctionsTest, PlayerAndRaceStateOfTheGameData) {
    WriteBytes("data/player.dat", Bytes("gun\r\nnone\r\nnone\r\nnone\r\nnone\r\nnone\r\nv8\r\nnone\r\n0\r\nnone\r\nnone\r\n"));
    data_.Rounds.CurrentRound = 4;
    // InitPlayer reads data/player.dat; the test expects line one as EditedCar.Weapon1 and line
    // seven as ActiveCar.Engine. ClearGameData then sets the round back to 1.
    ProbeResult("InitPlayer() ClearGameData()");
    EXPECT_EQ(data_.EditedCar.Weapon1, "gun");
    EXPECT_EQ(data_.ActiveCar.Engine, "v8");
    EXPECT_EQ(data_.Rounds.CurrentRound, 1);
}


// Every file under "data", by path: what a failed save must leave as it was.
std::map<std::string, std::vector<uint8_t>> GameFiles() {
    // Only regular files are kept, keyed by path with their full contents, so a changed, added or
    // removed file makes two snapshots differ.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

// A cause that keeps a slot from being written: it lays what it needs and
// runs the script call inside it. The slot the game data keeps to, and the
// word the script is told.
struct FailedSaveCase {
    const char* name;
    // Lays the cause, calls save while it holds, and undoes it as its guards leave scope.
    void (*around)(const std::function<void()>& save);
    const char* call;
    int32_t currentSlot;
    const char* word;
};

void PrintTo(const FailedSaveCase& c, std::ostream* out) { *out << c.name; }

class FailedSaveTest : public SaveFunctionsTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveTest, TellsTheScriptWhyAndChangesNoFile) {
    const FailedSaveCase& c = GetParam();
    data_.ProfileName = "Alice";
    data_.CurrentSlot = c.currentSlot;
    std::map<std::string, std::vector<uint8_t>> before;
    std::string told;
    c.around([&] {
        // The snapshot is taken inside the cause, after the files it lays, so only the call's own
        // changes are looked for.
        before = GameFiles();
        if (c.currentSlot >= 0) {
            // The current slot's bytes mark that slot as the game data's own game.
            data_.CurrentSlotFile = Slot(c.currentSlot);
        }
        told = ProbeResults(c.call);
    });
    EXPECT_EQ(told, std::string("false,") + c.word);
    EXPECT_EQ(GameFiles(), before);
}

std::string SlotFolder() { return ResolveReadPath("DATA\\Saves"); }

void PutBea() { WriteBytes(ResolveWritePath("DATA\\Saves\\save0.sav"), SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3)); }

void PutJunk(const std::string& name) { WriteBytes(ResolveWritePath("DATA\\Saves\\" + name), {1, 2, 3}); }

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedSaveTest,
    ::testing::Values(
        FailedSaveCase{"AFolderThatCannotBeWritten",
                       [](const std::function<void()>& save) {
                           // 0555 allows read and search but not write, and the guard restores the
                           // mode when save returns.
                           PutBea();
                           const FolderMode readOnly(ResolveReadPath("DATA\\Saves"), 0555);
                           save();
                       },
                       "SaveGame()", 0, "read_only"},
        FailedSaveCase{"AFolderThatCannotBeWrittenWithNoSlotYet",
                       [](const std::function<void()>& save) {
                           // The folder exists but is empty, so the refusal comes with no slot
                           // chosen.
                           std::filesystem::create_directories("data/Saves");
                           const FolderMode readOnly("data/Saves", 0555);
                           save();
                       },
                       "SaveGame()", -1, "read_only"},
        FailedSaveCase{"AFullDisk",
                       [](const std::function<void()>& save) {
                           // The 100-byte cap stops the 280-byte slot before it is whole.
                           PutBea();
                           const FileSizeLimit diskFull(100);
                           save();
                       },
                       "SaveGame()", 0, "disk_full"},
        FailedSaveCase{"SavesAPlainFile",
                       [](const std::function<void()>& save) {
                           // A plain file stands where the saves folder should be.
                           WriteBytes("data/Saves", Bytes("not a folder"));
                           save();
                       },
                       "SaveGame()", -1, "not_a_folder"},
        FailedSaveCase{"ADamagedSlotWithAllItsDamagedCopiesKept",
                       [](const std::function<void()>& save) {
                           // Every name for a damaged copy is used up, so the damaged slot cannot
                           // be kept aside and is not written over.
                           PutJunk("save0.sav");
                           PutJunk("save0.damaged.sav");
                           for (int copy = 2; copy <= kMostKeptDamagedFiles; ++copy) {
                               PutJunk("save0.damaged-" + std::to_string(copy) + ".sav");
                           }
                           save();
                       },
                       "SaveGame()", 0, "damaged"},
        FailedSaveCase{"EverySlotDamaged",
                       [](const std::function<void()>& save) {
                           for (const char* slot : {"save0.sav", "save1.sav", "save2.sav"}) {
                               PutJunk(slot);
                           }
                           save();
                       },
                       "SaveGame()", -1, "damaged"},
        FailedSaveCase{"ANewPlayerOnAFullDisk",
                       [](const std::function<void()>& save) {
                           // The call lists the slots first, so NewPlayer gets past the check for
                           // an unlisted game and fails only on the disk cap.
                           PutBea();
                           const FileSizeLimit diskFull(100);
                           save();
                       },
                       "(function() GetSaves() return NewPlayer('Zed') end)()", -1, "disk_full"},
        FailedSaveCase{"ASlotDeletedInAFolderThatCannotBeWritten",
                       [](const std::function<void()>& save) {
                           // Emptying a slot is a write too, and a read-only folder refuses it.
                           PutBea();
                           const FolderMode readOnly(ResolveReadPath("DATA\\Saves"), 0555);
                           save();
                       },
                       "DeleteSave('save0.sav')", -1, "read_only"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.name); });

// A saves folder whose slots cannot be looked for while a new game saves:
// it lays it, runs the save inside it, and puts the folder back.
struct UnseenFolderCase {
    const char* name;
    void (*around)(const std::function<void()>& save);
    const char* word;
};

void PrintTo(const UnseenFolderCase& c, std::ostream* out) { *out << c.name; }

class UnseenFolderTest : public SaveFunctionsTest, public ::testing::WithParamInterface<UnseenFolderCase> {};

// Another player's game only seems gone while its folder cannot be looked
// into: the new game's save is refused then and takes no slot, and once the
// folder is back it goes to a free slot, the other game staying as it was.
TEST_P(UnseenFolderTest, ANewGameChoosesNoSlotUntilTheFolderCanBeLookedInto) {
    const std::vector<uint8_t> bea = SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3);
    // Bea's slot 0 is the game that must not seem free while the folder cannot be seen.
    PutSlot(0, bea);
    data_.ProfileName = "Zed";
    std::string refused;
    GetParam().around([&] { refused = ProbeResults("SaveGame()"); });
    EXPECT_EQ(refused, std::string("false,") + GetParam().word);
    EXPECT_EQ(data_.CurrentSlot, -1);
    EXPECT_TRUE(log_.Contains("no slot is chosen"));

    // With the folder back, the new game takes slot 1, and Bea's bytes are unchanged.
    EXPECT_EQ(ProbeResults("SaveGame()"), "true");
    EXPECT_EQ(Slot(0), bea);
    EXPECT_EQ(Saves(), "3:Bea,Zed,");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnseenFolderTest,
    ::testing::Values(UnseenFolderCase{"SavesAPlainFile",
                                       [](const std::function<void()>& save) {
                                           const std::string folder = SlotFolder();
                                           // The folder is moved to data/kept with a plain file at
                                           // its path, and after the save the file is removed and
                                           // the folder put back.
                                           std::filesystem::rename(folder, "data/kept");
                                           WriteBytes(folder, Bytes("not a folder"));
                                           save();
                                           std::filesystem::remove(folder);
                                           std::filesystem::rename("data/kept", folder);
                                       },
                                       "not_a_folder"},
                      UnseenFolderCase{"AFolderThatCannotBeListedOrSearched",
                                       [](const std::function<void()>& save) {
                                           // Mode 0 allows neither listing nor searching the
                                           // folder.
                                           const FolderMode closed(SlotFolder(), 0);
                                           save();
                                       },
                                       "no_access"},
                      UnseenFolderCase{"AFolderThatCanBeListedButNotSearched",
                                       [](const std::function<void()>& save) {
                                           // 0444 lets the folder be listed but, with no execute
                                           // bit, not searched.
                                           const FolderMode unsearched(SlotFolder(), 0444);
                                           save();
                                       },
                                       "no_access"},
                      UnseenFolderCase{"ALinkToAFolderThatIsAway",
                                       [](const std::function<void()>& save) {
                                           const std::string folder = SlotFolder();
                                           std::filesystem::rename(folder, "elsewhere");
                                           // The link target is relative to data, so it leads to
                                           // ./elsewhere. Renaming that to away leaves the link
                                           // dangling until it is renamed back after the save.
                                           std::filesystem::create_directory_symlink("../elsewhere", folder);
                                           std::filesystem::rename("elsewhere", "away");
                                           save();
                                           std::filesystem::rename("away", "elsewhere");
                                       },
                                       "folder_missing"}),
    [](const ::testing::TestParamInfo<UnseenFolderCase>& info) { return std::string(info.param.name); });

// A slot file that cannot be opened is not known to hold nothing, nor is it
// damage: it is listed as unread, is not loaded nor kept aside, and a new
// game takes a free slot beside it.
TEST_F(SaveFunctionsTest, ASlotFileThatCannotBeOpenedIsListedAsUnreadAndKept) {
    const std::vector<uint8_t> bea = SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3);
    PutSlot(0, bea);
    data_.ProfileName = "Zed";
    ::chmod(SlotPath(0).c_str(), 0);
    {
        // Slot 0 was set to mode 0 just before, and the folder is opened to everyone for the
        // block. The file stays unreadable until its mode is set back to 0644 after the block, so
        // the checks below can read it.
        const FolderMode asAPlayer(SlotFolder(), 0777);
        // The seventh result gives each slot's reason it was not read: slot 0 no_access, the other
        // two empty.
        EXPECT_EQ(ProbeResults("select(7, GetSaves())"), "{no_access  }");
        ProbeResult("LoadGame('save0.sav')");
        EXPECT_EQ(data_.ProfileName, "Zed");
        // The new game leaves the unread slot alone and takes slot 1.
        EXPECT_EQ(ProbeResults("SaveGame()"), "true");
    }
    ::chmod(SlotPath(0).c_str(), 0644);
    EXPECT_EQ(data_.CurrentSlot, 1);
    EXPECT_EQ(Slot(0), bea);
    EXPECT_TRUE(log_.Contains("LoadGame: save slot 0 cannot be looked at (no_access)"));
    EXPECT_FALSE(log_.Contains("damaged"));
}

// The saves folder as a player may disturb it under a playing game, before
// a new game's first save, and put it back before the next.
struct DisturbedFolderCase {
    const char* name;
    // The optional lets a mode guard made in disturb outlive that call and be reset in restore.
    void (*disturb)(std::optional<FolderMode>& asAPlayer);
    void (*restore)(std::optional<FolderMode>& asAPlayer);
    // What the new game's first save tells the script.
    const char* firstSave;
};

void PrintTo(const DisturbedFolderCase& c, std::ostream* out) { *out << c.name; }

const DisturbedFolderCase kDisturbedFolders[] = {
    {"ALinkToAFolderThatIsAway",
     [](std::optional<FolderMode>&) {
         std::filesystem::rename(SlotFolder(), "elsewhere");
         std::filesystem::create_directory_symlink("../elsewhere", "data/Saves");
         std::filesystem::rename("elsewhere", "away");
     },
     [](std::optional<FolderMode>&) { std::filesystem::rename("away", "elsewhere"); }, "false,folder_missing"},
    // The new game saves into a folder of its own; the old one comes back.
    {"AFolderPutBackUnderThePlayingGame",
     [](std::optional<FolderMode>&) { std::filesystem::rename(SlotFolder(), "kept"); },
     [](std::optional<FolderMode>&) {
         // Removes the folder the new game made and brings the old one back under the game.
         std::filesystem::remove_all(SlotFolder());
         std::filesystem::rename("kept", "data/Saves");
     },
     "true"},
    {"APlainFileInItsPlace",
     [](std::optional<FolderMode>&) {
         std::filesystem::rename(SlotFolder(), "kept");
         WriteBytes("data/Saves", Bytes("not a folder"));
     },
     [](std::optional<FolderMode>&) {
         std::filesystem::remove("data/Saves");
         std::filesystem::rename("kept", "data/Saves");
     },
     "false,not_a_folder"},
    {"AFolderThatCannotBeRead",
     [](std::optional<FolderMode>& asAPlayer) { asAPlayer.emplace(SlotFolder(), 0); },
     [](std::optional<FolderMode>& asAPlayer) { asAPlayer.reset(); }, "false,no_access"},
};

// How many other players' games the slots hold: with one free, the new game
// takes it once the folder is back; with none, the new game is not saved,
// as no listing named a game for it to replace.
struct OtherPlayers {
    const char* name;
    int count;
};

void PrintTo(const OtherPlayers& c, std::ostream* out) { *out << c.name; }

// With two games, slot 2 is free; with three, every slot is full.
const OtherPlayers kOtherPlayers[] = {{"TwoPlayers", 2}, {"EverySlotFull", 3}};

class DisturbedFolderTest
    : public SaveFunctionsTest,
      public ::testing::WithParamInterface<std::tuple<DisturbedFolderCase, OtherPlayers>> {};

// A new game started as the menu starts one: the slots listed, then the
// profile and player named, then saved.
constexpr const char* kNewGameSaved =
    "(function() GetSaves() SetProfileName('') SetProfileName('Zed') SetPlayerName('Zed') return SaveGame() end)()";

TEST_P(DisturbedFolderTest, NoSaveLandsOnAnotherPlayersGame) {
    const auto& [folder, others] = GetParam();
    std::vector<std::vector<uint8_t>> games;
    for (int slot = 0; slot < others.count; ++slot) {
        const std::string name = "p" + std::to_string(slot + 1);
        // Hours 0, 1 and 2 make slot 0 the oldest game.
        games.push_back(SlotFile::Of(name, name, Stamp(2010, 1, 1, static_cast<uint16_t>(slot)), 1, 1));
        PutSlot(slot, games.back());
    }
    std::optional<FolderMode> asAPlayer;
    folder.disturb(asAPlayer);
    // The first save runs while the folder is disturbed. Only in the put-back case does it
    // succeed, into a fresh folder that restore then removes.
    EXPECT_EQ(ProbeResults(kNewGameSaved), folder.firstSave);
    folder.restore(asAPlayer);

    EXPECT_EQ(ProbeResults("SaveGame()"), others.count == 3 ? "false,taken" : "true");
    // Whatever the case, each other player's game keeps its bytes.
    for (int slot = 0; slot < others.count; ++slot) {
        EXPECT_EQ(Slot(slot), games[slot]) << "slot " << slot;
    }
    if (others.count == 2) {
        EXPECT_EQ(data_.CurrentSlot, 2);
        EXPECT_EQ(ReadSlot(2).Game.value_or(SaveSlot{}).ProfileName, "Zed");
    }
}

// Combine gives every pair, 4 × 2 = 8 tests, each named folder_players.
INSTANTIATE_TEST_SUITE_P(Folders, DisturbedFolderTest,
                         ::testing::Combine(::testing::ValuesIn(kDisturbedFolders), ::testing::ValuesIn(kOtherPlayers)),
                         [](const ::testing::TestParamInfo<std::tuple<DisturbedFolderCase, OtherPlayers>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A folder the game may write and search but not list still shows each slot
// by its name: a new game takes the free one.
TEST_F(SaveFunctionsTest, AFolderThatCannotBeListedIsSearchedByTheSlotsNames) {
    const std::vector<uint8_t> bea = SlotFile::Of("Bea", "Bo", Stamp(2010, 1, 1, 0), 6, 3);
    PutSlot(0, bea);
    data_.ProfileName = "Zed";
    {
        // 0333 allows write and search but not listing, so the slots can only be found by their
        // file names.
        const FolderMode unlisted(SlotFolder(), 0333);
        EXPECT_EQ(ProbeResults("SaveGame()"), "true");
    }
    EXPECT_EQ(Slot(0), bea);
    EXPECT_EQ(Saves(), "3:Bea,Zed,");
}

TEST_F(SaveFunctionsTest, ASlotWrittenTellsTheScriptSo) {
    data_.ProfileName = "Alice";
    EXPECT_EQ(ProbeResults("SaveGame(), NewPlayer('Zed'), DeleteSave('save0.sav')"), "true,true,true");
}

// A slot and its medals are written as one in one place: no other source
// of the engine names a save file.
TEST(SaveFilesDoor, NoOtherSourceNamesASaveFile) {
    // Matches a quoted literal ending in .sav or .med, or one starting "save%", ignoring case.
    const std::regex saveFileName("\"[^\"\\n]*\\.(sav|med)\"|\"save%", std::regex::icase);
    const std::set<std::string> door = {"SaveSlot.h", "SaveSlot.cpp", "SlotMedals.h", "SlotMedals.cpp"};
    std::vector<std::string> bypassing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() + "/src")) {
        const std::string name = entry.path().filename().string();
        // The door files are skipped by file name wherever they sit under src.
        if (entry.is_regular_file() && door.count(name) == 0) {
            const std::vector<uint8_t> bytes = ReadBytes(entry.path());
            // The whole file is searched as one string.
            if (std::regex_search(std::string(bytes.begin(), bytes.end()), saveFileName)) {
                bypassing.push_back(entry.path().string());
            }
        }
    }
    EXPECT_TRUE(bypassing.empty()) << ::testing::PrintToString(bypassing);
}

// A slot as a player finds it: "free", its damage, or its profile and how
// many of each medal its levels hold.
std::string Shown(const SlotReading& reading) {
    if (reading.IsFree()) {
        return "free";
    }
    if (!reading.Game) {
        return "damaged (" + reading.Damage + ")";
    }
    if (!reading.Game->Medals) {
        return reading.Game->ProfileName + ": no medals";
    }
    // The map is ordered by medal value, so gold (1) comes before none (4): fifteen golds and one
    // none show as "first: 15 gold 1 none".
    std::map<int32_t, int> counts;
    for (const int32_t medal : *reading.Game->Medals) {
        ++counts[medal];
    }
    // Index 0 is unused, so each medal value from 1 to 4 indexes its own name.
    const char* const names[] = {"", "gold", "silver", "bronze", "none"};
    std::string shown = reading.Game->ProfileName + ":";
    for (const auto& [medal, count] : counts) {
        shown += " " + std::to_string(count) + " " + names[medal];
    }
    return shown;
}

bool AnyFileKeptAsDamaged() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
        // Any name containing ".damaged", at any depth under data, counts as kept aside.
        if (entry.path().filename().string().find(".damaged") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A save ended by a kill at one system call after another: the old game,
// "first", has every medal but the last level's; the script call saves the
// game data, or empties the slot.
struct InterruptedSaveCase {
    const char* name;
    // The old game's medals file is in the layout from before the keys.
    bool oldMedalsBeforeTheKeys;
    // The game data the call saves: its profile and every level's medal.
    const char* profile;
    int32_t medal;
    const char* call;
    // The slot as the call leaves it once done.
    const char* done;
};

void PrintTo(const InterruptedSaveCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kOldGame = "first: 15 gold 1 none";

class InterruptedSaveTest : public SaveFunctionsTest, public ::testing::WithParamInterface<InterruptedSaveCase> {
protected:
    // Each step writes the slot over again: in memory, syncing costs nothing.
    ScratchFolder memory_ = ScratchFolder::InMemory();

    // The old game as the program saved it, at the time the new one is.
    void PutOldGame() {
        // Removing the whole saves folder clears whatever an earlier killed run left behind.
        std::filesystem::remove_all(ResolveReadPath("DATA\\Saves"));
        SaveSlot old;
        old.ProfileName = "first";
        old.PlayerName = data_.PlayerName;
        old.Stamp = clock_.GetLocalTime();
        old.RacesPassed = data_.RacesPassed;
        old.Mission = data_.CurrentMission;
        old.Records = data_.LevelRecords;
        // The medals are created all gold, and then the last level is set to none.
        old.Medals.emplace().fill(1);
        old.Medals->back() = CPGameData::kNoMedal;
        // An ASSERT in a void helper ends only the helper; the failure is still recorded for the
        // test.
        ASSERT_EQ(StoreSlot(0, old), SaveFailure::kNone);
        if (GetParam().oldMedalsBeforeTheKeys) {
            // Fifteen golds with the sixteenth filled as none by MedalFile: the same medals as
            // above, in the older layout.
            std::vector<uint8_t> golds = MedalFile({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
            PutMedals(0, golds);
        }
        // Either layout has to read as the same old game.
        ASSERT_EQ(Shown(ReadSlot(0)), kOldGame);
        // The old game is the game data's own, saved before.
        data_.CurrentSlotFile = Slot(0);
    }
    // Why a save after the kill does not find the slot whole; empty when
    // it does.
    static std::string LaterSaveTrouble() {
        // A different game, all bronze, is stored over the slot; if it fails or reads otherwise,
        // the slot was not left whole.
        SaveSlot third;
        third.ProfileName = "third";
        third.Mission = 1;
        third.Medals.emplace().fill(3);
        if (StoreSlot(0, third) != SaveFailure::kNone) {
            return "a later save failed";
        }
        const std::string shown = Shown(ReadSlot(0));
        return shown == "third: 16 bronze" ? std::string() : "a later save reads as " + shown;
    }
};

// After a kill at each step, the slot reads as the whole old game with its
// medals or the whole new one with its own, nothing is taken for damage,
// and a later save writes whole.
TEST_P(InterruptedSaveTest, LeavesTheOldGameOrTheNewWholeAtEveryStep) {
    const InterruptedSaveCase& c = GetParam();
    data_.ProfileName = c.profile;
    data_.Medals.fill(c.medal);
    // Slot 0 is current, so the save has to replace the old game in place.
    data_.CurrentSlot = 0;
    PutOldGame();
    std::vector<std::string> wrong;
    std::set<std::string> seen;
    // Returns how many system calls were killed at; the second lambda runs after each kill with
    // its step number.
    const int steps = KillAtEverySystemCall([&] { ProbeResult(c.call); },
                                            [&](int step) {
                                                const std::string shown = Shown(ReadSlot(0));
                                                seen.insert(shown);
                                                if (shown != kOldGame && shown != c.done) {
                                                    wrong.push_back("step " + std::to_string(step) + ": " + shown);
                                                }
                                                const std::string later = LaterSaveTrouble();
                                                if (!later.empty()) {
                                                    wrong.push_back("step " + std::to_string(step) + ": " + later);
                                                }
                                                if (AnyFileKeptAsDamaged()) {
                                                    wrong.push_back("step " + std::to_string(step) +
                                                                    ": a file was kept aside as damaged");
                                                }
                                                // The old game is laid again before the next kill,
                                                // so each step starts from the same files.
                                                PutOldGame();
                                            });
    EXPECT_GT(steps, 0);
    EXPECT_EQ(Shown(ReadSlot(0)), c.done) << "the run that was not killed";
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
    // Both outcomes were seen, so kills landed both before and after the slot was replaced.
    EXPECT_EQ(seen, (std::set<std::string>{kOldGame, c.done})) << "a kill fell before and after the replacing";
    EXPECT_FALSE(log_.Contains("damaged"));
}

// Each case gives the profile and medal the call saves, or the DeleteSave that leaves the slot
// free, with the slot as the finished call leaves it.
INSTANTIATE_TEST_SUITE_P(
    Saves, InterruptedSaveTest,
    ::testing::Values(InterruptedSaveCase{"ANewGameOverOneWithMedals", false, "second", 2, "SaveGame()",
                                          "second: 16 silver"},
                      InterruptedSaveCase{"ANewGameOverOneWithMedalsFromBeforeTheKeys", true, "second", 2,
                                          "SaveGame()", "second: 16 silver"},
                      InterruptedSaveCase{"TheSameGameWithOneMoreMedal", false, "first", 1, "SaveGame()",
                                          "first: 16 gold"},
                      InterruptedSaveCase{"TheSlotEmptied", false, "second", 2, "DeleteSave('save0.sav')",
                                          "free"}),
    [](const ::testing::TestParamInfo<InterruptedSaveCase>& info) { return std::string(info.param.name); });

}  // namespace
