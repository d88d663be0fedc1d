/*
 * Tests the functions that map the game's relative paths onto the host file system. IsGamePath
 * decides which paths stay inside the game folder. ResolveReadPath and ResolveWritePath match each
 * existing component while ignoring case, and the write form also creates the folders that are
 * missing. The checked forms, ResolveGameReadPath and ResolveGameWritePath, refuse with a single
 * log line and leave the output string untouched. Each file-system test runs inside a
 * ScratchFolder whose path is the base for relative names.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "core/PathResolver.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

TEST(PathResolver, GamePathsStayInsideTheGameFolder) {
    // Both separators are accepted, and ".." counts only as a whole component, so "a..b\\c" passes
    // while "data\\.." is refused, as are empty, rooted and drive-letter paths.
    const struct {
        std::string path;
        bool allowed;
    } cases[] = {
        {"data\\a.txt", true},   {"Data/Sub/b", true},  {"config.cfg", true}, {"./data/x", true},
        {"a..b\\c", true},       {"", false},           {"/etc/passwd", false}, {"\\data\\a", false},
        {"C:\\data\\a", false},  {"..\\a", false},      {"data/../../a", false}, {"data\\..", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsGamePath(c.path), c.allowed) << c.path;
    }
}

TEST(PathResolver, ReadMatchesEachComponentIgnoringCase) {
    ScratchFolder scratch;
    WriteBytes("Data/Textures/Sky.TGA", Bytes("x"));
    // Existing components come back in their stored case, with slashes in place of backslashes.
    EXPECT_EQ(ResolveReadPath("data\\textures\\sky.tga"), "Data/Textures/Sky.TGA");
    EXPECT_EQ(ResolveReadPath("DATA/TEXTURES/SKY.TGA"), "Data/Textures/Sky.TGA");
    // A component that does not exist keeps the case it was given, here "Missing" and "File.x".
    EXPECT_EQ(ResolveReadPath("data\\Missing\\File.x"), "Data/Missing/File.x");
    // The absolute prefix is kept as given; only the parts below it are matched.
    EXPECT_EQ(ResolveReadPath(scratch.Path().string() + "/data/textures"), scratch.Path().string() + "/Data/Textures");
}

TEST(PathResolver, WriteReusesExistingNamesAndKeepsTheCaseOfNewOnes) {
    ScratchFolder scratch;
    fs::create_directories("DATA");
    // The existing "DATA" folder's case wins over "data", while the new "Saves" folder is created
    // in the case asked for.
    EXPECT_EQ(ResolveWritePath("data\\Saves\\Slot1.SAV"), "DATA/Saves/Slot1.SAV");
    EXPECT_TRUE(fs::is_directory("DATA/Saves"));
    WriteBytes("Actions.cfg", Bytes("a"));
    EXPECT_EQ(ResolveWritePath("actions.cfg"), "Actions.cfg");
}

// Nothing is made for a write that cannot happen, and the log line stays
// short however long the name.
TEST(PathResolver, RefusedWritesMakeNoFolders) {
    ScratchFolder scratch;
    WriteBytes("file", Bytes("f"));
    // 300 characters, longer than the 255-byte name limit of common file systems.
    const std::string longName(300, 'x');
    std::string deepPath = "new";
    // Appends 200-character components, each short enough alone, until the whole path is longer
    // than PATH_MAX.
    while (deepPath.size() <= PATH_MAX) {
        deepPath += "/" + std::string(200, 'y');
    }
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"name too long", "new/sub/" + longName},
        {"folder name too long", "new/" + longName + "/a.txt"},
        {"path too long", deepPath},
        {"file in place of a folder", "file/new/a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::string host;
        // Every refusal must leave no "new" folder behind and log exactly one line under 200
        // bytes, although the inputs run to 300 characters or more.
        EXPECT_FALSE(ResolveGameWritePath(c.path, host));
        EXPECT_FALSE(fs::exists("new"));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_LT(log.Lines()[0].size(), 200u);
    }
}

TEST(PathResolver, CheckedFormsRefuseEscapesWithALogLine) {
    ScratchFolder scratch;
    LogCapture log;
    // Seeded so that the check below can show a refusal leaves the output untouched.
    std::string host = "unchanged";
    EXPECT_FALSE(ResolveGameReadPath("..\\secret", host));
    EXPECT_FALSE(ResolveGameWritePath("/tmp/x", host));
    EXPECT_EQ(host, "unchanged");
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("Refused path \"..\\secret\""));
    // The escape target beside the scratch folder must not have been created.
    EXPECT_FALSE(fs::exists(scratch.Path().parent_path() / "secret"));
}

// The system calls would cut the name at the NUL byte.
TEST(PathResolver, NamesHoldingANulByteAreRefused) {
    ScratchFolder scratch;
    WriteBytes("config.cfg", Bytes("kept"));
    // The explicit length of 15 keeps the NUL byte and ".bak" in the string; a constructor reading
    // a C string would stop at "config.cfg".
    const std::string path("config.cfg\0.bak", 15);
    LogCapture log;
    std::string host;
    EXPECT_FALSE(ResolveGameWritePath(path, host));
    EXPECT_FALSE(ResolveGameReadPath(path, host));
    // The unchecked forms report a refusal as an empty string.
    EXPECT_EQ(ResolveWritePath(path), "");
    EXPECT_EQ(ResolveReadPath(path), "");
    EXPECT_TRUE(log.Contains("holds a NUL byte"));
    // The existing config.cfg is unchanged, so no call wrote to the name cut short at the NUL
    // byte.
    EXPECT_EQ(ReadBytes("config.cfg"), Bytes("kept"));
}
