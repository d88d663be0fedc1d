#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/PathResolver.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

TEST(PathResolver, GamePathsStayInsideTheGameFolder) {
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
    EXPECT_EQ(ResolveReadPath("data\\textures\\sky.tga"), "Data/Textures/Sky.TGA");
    EXPECT_EQ(ResolveReadPath("DATA/TEXTURES/SKY.TGA"), "Data/Textures/Sky.TGA");
    EXPECT_EQ(ResolveReadPath("data\\Missing\\File.x"), "Data/Missing/File.x");
    EXPECT_EQ(ResolveReadPath(scratch.Path().string() + "/data/textures"), scratch.Path().string() + "/Data/Textures");
}

TEST(PathResolver, WriteReusesExistingNamesAndMakesNewOnesLowerCase) {
    ScratchFolder scratch;
    fs::create_directories("DATA");
    EXPECT_EQ(ResolveWritePath("data\\Saves\\Slot1.SAV"), "DATA/saves/slot1.sav");
    EXPECT_TRUE(fs::is_directory("DATA/saves"));
    WriteBytes("Actions.cfg", Bytes("a"));
    EXPECT_EQ(ResolveWritePath("actions.cfg"), "Actions.cfg");
}

TEST(PathResolver, CheckedFormsRefuseEscapesWithALogLine) {
    ScratchFolder scratch;
    LogCapture log;
    std::string host = "unchanged";
    EXPECT_FALSE(ResolveGameReadPath("..\\secret", host));
    EXPECT_FALSE(ResolveGameWritePath("/tmp/x", host));
    EXPECT_EQ(host, "unchanged");
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("Refused path \"..\\secret\""));
    EXPECT_FALSE(fs::exists(scratch.Path().parent_path() / "secret"));
}
