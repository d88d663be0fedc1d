// The game started as a player starts it: the built program, as a child
// process, in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/GameRun.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A main script that stops, and what the player is told.
struct StoppedMainCase {
    const char* name;
    const char* source;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const StoppedMainCase& c) { return out << c.name; }

// The least of the game's data the game starts with.
void WriteSmallGame() {
    for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga"}) {
        WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
    }
    WriteBytes("Actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
    WriteBytes("data/scripts/list.dat", Bytes("main t_system\n"));
}

class StoppedMainScriptTest : public ::testing::TestWithParam<StoppedMainCase> {
protected:
    void SetUp() override { WriteSmallGame(); }

    ScratchFolder folder_;
};

TEST_P(StoppedMainScriptTest, TellsTheScriptFileAndLineAndEndsWithAFailureAfterANormalShutdown) {
    WriteBytes("data/scripts/main.lua", Bytes(GetParam().source));

    EXPECT_EQ(RunGame(), 1) << FileText("game.out");

    EXPECT_NE(FileText("log.txt").find(GetParam().message), std::string::npos) << FileText("log.txt");
    // The shutdown of a close ran: the settings were written.
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
    EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, StoppedMainScriptTest,
    ::testing::Values(
        StoppedMainCase{"RuntimeError", "Update()\nlocal t = nil\nUpdate()\nlocal y = t.field\n",
                        "The script \"main\" stopped on an error (data/scripts/main.lua, line 4):\n"
                        "attempt to index local 't' (a nil value)"},
        StoppedMainCase{"SyntaxError", "Update()\nx = = 1\n",
                        "The script \"main\" stopped on an error (data/scripts/main.lua, line 2):\n"
                        "unexpected symbol near '='"},
        StoppedMainCase{"ErrorWithATable", "Update()\nUpdate()\nerror({})\n",
                        "The script \"main\" stopped on an error (data/scripts/main.lua, line 3):\n"
                        "error object is a table value"}),
    [](const ::testing::TestParamInfo<StoppedMainCase>& info) { return info.param.name; });

TEST(GameProcessTest, WithoutAWindowTheGameSaysWhyEndsWithAFailureAndWritesNothing) {
    const ScratchFolder folder;
    WriteSmallGame();
    WriteBytes("data/scripts/main.lua", Bytes("while true do Update() end\n"));
    WriteBytes("config.cfg", Bytes("screenWidth = 800\r\n"));

    EXPECT_EQ(WaitForGame(StartGame({"SDL_VIDEODRIVER=no_such_driver"})), 1) << FileText("game.out");

    EXPECT_NE(FileText("log.txt").find("No window can be opened: video cannot start: "), std::string::npos)
        << FileText("log.txt");
    EXPECT_EQ(FileText("config.cfg"), "screenWidth = 800\r\n");
    EXPECT_EQ(FileText("Actions.cfg"), "menu;menu;Esc;false\r\n");
}

}  // namespace
