/*
 * Tests the file layer used by the game. CPFileReader loads a whole file by a path it lower-cases
 * and accepts with either separator, then serves little-endian typed reads from a cursor.
 * CPFileWriter collects typed writes and puts them on disk in Save, optionally scrambled.
 * CPFileFinder steps through the names in a folder that match a pattern. Each test uses relative
 * paths in the working folder that the fixture's ScratchFolder provides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PFileFinder.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "core/PScrambler.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using plat::E_FAIL;
using plat::S_OK;

namespace {

// Every test gets its own ScratchFolder, held for the test's lifetime, so files left by one test
// never reach another.
class FileTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
};

// Takes the bytes by value, so the caller's plain copy stays as it was, and returns the form that
// a scrambled file holds on disk.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) {
    ScrambleBuffer(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

// The file is written with mixed-case names, yet the fully lower-case spelling loads too. GetPath
// reports the lower-cased, backslash form whichever spelling was given.
TEST_F(FileTest, LoadsByLowerCasedPathWithEitherSeparator) {
    WriteBytes("Data/Scripts/Main.LUA", Bytes("print()"));
    for (const char* path : {"Data\\Scripts\\Main.LUA", "data/scripts/main.lua"}) {
        CPFileReader reader(path);
        ASSERT_EQ(reader.Load(), S_OK) << path;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData()), reader.GetLength()), "print()");
    }
    EXPECT_EQ(CPFileReader("Data\\Scripts\\Main.LUA").GetPath(), "data\\scripts\\main.lua");
}

// Covers a missing file, a path that climbs out with "..", and a folder. Each one fails with zero
// length, and at least one is logged as a refused path.
TEST_F(FileTest, MissingRefusedAndFolderPathsFail) {
    fs::create_directories("data/folder");
    LogCapture log;
    for (const char* path : {"data\\nothing.txt", "..\\outside.txt", "data\\folder"}) {
        CPFileReader reader(path);
        EXPECT_EQ(reader.Load(), E_FAIL) << path;
        EXPECT_EQ(reader.GetLength(), 0u);
    }
    EXPECT_TRUE(log.Contains("Refused path"));
}

// The second Load still returns S_OK after the file is gone, and the length and cursor stay as
// they were. So Load reads the disk only once per reader.
TEST_F(FileTest, SecondLoadKeepsFirstStatusDataAndCursor) {
    WriteBytes("a.bin", {1, 0, 0, 0});
    CPFileReader reader("a.bin");
    ASSERT_EQ(reader.Load(), S_OK);
    EXPECT_EQ(reader.ReadInt(), 1);
    fs::remove("a.bin");
    EXPECT_EQ(reader.Load(), S_OK);
    EXPECT_EQ(reader.GetLength(), 4u);
    EXPECT_EQ(reader.GetCursor(), 4u);
}

// The layout is -2 as FE FF FF FF, then the float's bytes, then a string of length 5 holding
// "AB\0CD", then length 0, then 0x11 0x22. The float bytes are copied from host memory.
TEST_F(FileTest, TypedReadsAreLittleEndian) {
    const float f = -2.5f;
    uint8_t floatBytes[4];
    std::memcpy(floatBytes, &f, 4);
    WriteBytes("t.bin", {0xFE, 0xFF, 0xFF, 0xFF, floatBytes[0], floatBytes[1], floatBytes[2], floatBytes[3],
                         5, 0, 0, 0, 'A', 'B', 0, 'C', 'D', 0, 0, 0, 0, 0x11, 0x22});
    CPFileReader reader("t.bin");
    ASSERT_EQ(reader.Load(), S_OK);
    EXPECT_EQ(reader.ReadInt(), -2);
    EXPECT_EQ(reader.ReadFloat(), -2.5f);
    EXPECT_EQ(reader.ReadString(), "AB");
    // Reading "AB" still advances past all 5 counted bytes: 4 (int) + 4 (float) + 4 (length) + 5
    // (text) = 17.
    EXPECT_EQ(reader.GetCursor(), 17u);
    EXPECT_EQ(reader.ReadString(), "");
    // An empty string costs only its 4-byte length, so 17 + 4 = 21, and the two raw bytes then
    // reach the end at 23.
    EXPECT_EQ(reader.GetCursor(), 21u);
    uint8_t two[2];
    EXPECT_EQ(reader.Read(two, 2), S_OK);
    EXPECT_EQ(two[1], 0x22);
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_FALSE(reader.HasOverrun());
}

// Each case reads beyond the data. The reader must flag the overrun, park the cursor at the length
// and log exactly one line.
TEST_F(FileTest, ReadsPastTheEndFailAndYieldZeros) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int what;  // 0 int, 1 string, 2 raw read of 8
    };
    const Case cases[] = {
        {"int from 2 bytes", {7, 7}, 0},
        {"string length beyond the data", {100, 0, 0, 0, 'h', 'i'}, 1},
        {"huge string length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, 1},
        {"string without a whole length", {3, 0}, 1},
        {"raw read", {1, 2, 3}, 2},
        {"empty file", {}, 0},
    };
    for (const Case& c : cases) {
        WriteBytes("short.bin", c.bytes);
        LogCapture log;
        CPFileReader reader("short.bin");
        ASSERT_EQ(reader.Load(), S_OK) << c.name;
        if (c.what == 0) {
            // From {7, 7} the two present bytes are kept and the two missing high bytes read as
            // zero, giving 0x0707. The empty file gives 0.
            EXPECT_EQ(reader.ReadInt(), c.bytes.empty() ? 0 : 0x0707) << c.name;
        } else if (c.what == 1) {
            const std::string text = reader.ReadString();
            // The text can be no longer than the 2 bytes after the length, whether the length is
            // 100, 0xFFFFFFFF or incomplete.
            EXPECT_LE(text.size(), 2u) << c.name;
        } else {
            uint8_t out[8];
            // The buffer is pre-filled with 0xAA, so the check shows that the missing bytes are
            // written as zeros rather than left untouched.
            std::memset(out, 0xAA, sizeof(out));
            EXPECT_EQ(reader.Read(out, 8), E_FAIL) << c.name;
            EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
        }
        EXPECT_TRUE(reader.HasOverrun()) << c.name;
        EXPECT_TRUE(reader.IsAtEnd()) << c.name;
        EXPECT_EQ(reader.GetCursor(), reader.GetLength()) << c.name;
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
    }
}

// Only the reader built with the flag set to true undoes the scrambling. The other returns the
// disk bytes unchanged.
TEST_F(FileTest, UnscrambleFlagAppliesToDiskFiles) {
    const std::vector<uint8_t> plain = Bytes("secret scores");
    WriteBytes("scores.dat", Scrambled(plain));
    CPFileReader raw("scores.dat");
    CPFileReader unscrambled("scores.dat", true);
    ASSERT_EQ(raw.Load(), S_OK);
    ASSERT_EQ(unscrambled.Load(), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(raw.GetData(), raw.GetData() + raw.GetLength()), Scrambled(plain));
    EXPECT_EQ(std::vector<uint8_t>(unscrambled.GetData(), unscrambled.GetData() + unscrambled.GetLength()), plain);
}

// The output is -2 (4 bytes), then length 3 and "abc" with no terminator, then "q": 12 bytes.
// Lengths 0 and -1 add nothing.
TEST_F(FileTest, WriterLaysOutTypedValues) {
    CPFileWriter writer("out.bin");
    writer.WriteInt(-2);
    writer.WriteString("abc");
    writer.Write("zz", 0);
    writer.Write("zz", -1);
    writer.Write("q", 1);
    ASSERT_EQ(writer.Save(), S_OK);
    EXPECT_EQ(ReadBytes("out.bin"), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 'a', 'b', 'c', 'q'}));
}

// Save with nothing written still creates the folders and an empty file under the case given. A
// reader then finds it by the lower-case spelling.
TEST_F(FileTest, WriterMakesFoldersAndAnEmptyFileUnderTheNamesGiven) {
    ASSERT_EQ(CPFileWriter("DATA\\Saves\\Slot1.sav").Save(), S_OK);
    EXPECT_TRUE(fs::exists("DATA/Saves/Slot1.sav"));
    EXPECT_EQ(fs::file_size("DATA/Saves/Slot1.sav"), 0u);
    CPFileReader reader("data\\saves\\slot1.sav");
    EXPECT_EQ(reader.Load(), S_OK);
}

// Saving twice must not scramble the buffer a second time: the file still equals a single
// scrambling of the plain bytes.
TEST_F(FileTest, ScrambledSaveTwiceWritesTheSameBytes) {
    const std::vector<uint8_t> plain = Bytes("table of scores");
    CPFileWriter writer("Data\\scores.dat", true);
    writer.Write(plain.data(), static_cast<int32_t>(plain.size()));
    ASSERT_EQ(writer.Save(), S_OK);
    ASSERT_EQ(writer.Save(), S_OK);
    EXPECT_EQ(ReadBytes("Data/scores.dat"), Scrambled(plain));
    CPFileReader reader("data\\scores.dat", true);
    ASSERT_EQ(reader.Load(), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(reader.GetData(), reader.GetData() + reader.GetLength()), plain);
}

// Every name in the scratch folder, so a test sees what a save left behind;
// but the process's log, which opens in the working folder on first use.
std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().filename() != "log.txt") {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration order is unspecified, so the names are sorted before comparison.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileTest, WriterReportsFailuresAndKeepsTheOldFile) {
    fs::create_directories("taken");
    LogCapture log;
    EXPECT_EQ(CPFileWriter("taken").Save(), E_FAIL);
    EXPECT_TRUE(fs::is_directory("taken"));
    EXPECT_TRUE(log.Contains("Cannot save file taken: it is not a plain file"));
    EXPECT_EQ(CPFileWriter("..\\escape.txt").Save(), E_FAIL);
    // The 14-character name holds a NUL. It must fail outright, not be cut short to create
    // "taken.txt".
    EXPECT_EQ(CPFileWriter(std::string("taken.txt\0.bak", 14)).Save(), E_FAIL);
    EXPECT_FALSE(fs::exists("taken.txt"));
    EXPECT_FALSE(fs::exists(scratch.Path().parent_path() / "escape.txt"));

    WriteBytes("full.bin", Bytes("old"));
    CPFileWriter writer("full.bin");
    writer.Write("data", 4);
    {
        // While diskFull is in scope the 4-byte save fails. The old contents must survive, and no
        // extra file may remain in the folder.
        const FileSizeLimit diskFull(2);
        EXPECT_EQ(writer.Save(), E_FAIL);
    }
    EXPECT_EQ(ReadBytes("full.bin"), Bytes("old"));
    EXPECT_TRUE(log.Contains("Cannot save file full.bin: cannot write"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"full.bin", "taken"})) << "no temporary file stays";
}

// "*.*" matches the extension-less "readme" and the folder "sub", which IsFolder marks. The folder
// is found as "Data" although it was created as "data".
TEST_F(FileTest, FinderListsNamesInOrderWithFolderFlags) {
    WriteBytes("data/game2.dat", {});
    WriteBytes("data/Game1.dat", {});
    WriteBytes("data/readme", {});
    fs::create_directories("data/sub");
    CPFileFinder finder("Data\\*.*");
    ASSERT_EQ(finder.First(), S_OK);
    std::vector<std::string> seen;
    // First already stands on the first match, hence do/while. Next returns false after the last
    // one.
    do {
        seen.push_back(finder.GetFoundName() + (finder.IsFolder() ? "/" : ""));
    } while (finder.Next());
    EXPECT_EQ(seen, (std::vector<std::string>{"Game1.dat", "game2.dat", "readme", "sub/"}));

    // The pattern's "DAT" matches ".dat", so exactly two names match and the second Next ends the
    // walk.
    CPFileFinder dats("data\\game*.DAT");
    ASSERT_EQ(dats.First(), S_OK);
    EXPECT_EQ(dats.GetFoundName(), "Game1.dat");
    EXPECT_TRUE(dats.Next());
    EXPECT_FALSE(dats.Next());
}

TEST_F(FileTest, FinderFailsOnMissingOrEmptyFolder) {
    fs::create_directories("empty");
    // An empty folder fails First just as a missing one does, so callers never read a name that
    // does not exist.
    EXPECT_EQ(CPFileFinder("missing\\*.*").First(), E_FAIL);
    EXPECT_EQ(CPFileFinder("empty\\*.*").First(), E_FAIL);
}
