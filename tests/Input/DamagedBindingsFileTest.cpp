// A player's bindings file with a damaged line, in the built program: the
// action the line was for keeps the game's binding, and the file is
// written back under its own name beside the damaged one kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/TextUtils.h"
#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The game's defaults placed in data/actions.cfg: menu on Esc, restart on F5. The first two cases
// expect the player's file to come back as exactly this text.
constexpr const char* kGameBindings = "menu;menu;Esc;false\r\nrestart;restart;F5;false\r\n";

struct DamagedBindingsCase {
    const char* name;
    // The player's file, as named on disk.
    const char* file;
    // A std::string rather than a char pointer, so that a zero byte can be among the file's bytes.
    std::string bytes;
    // Text expected under the player's file name after the run.
    const char* written;
    // Name under which the damaged file is kept aside, in the case of the original name.
    const char* kept;
    // Text the log must contain.
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const DamagedBindingsCase& c) { return out << c.name; }

class DamagedBindingsFileTest : public ::testing::TestWithParam<DamagedBindingsCase> {
protected:
    // Held for the whole test; the files below are written with relative paths and listed from
    // ".".
    ScratchFolder folder_;
};

// The files of the folder named as bindings files are, whatever their case.
std::set<std::string> BindingsFiles() {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        std::string lowered = name;
        // Only a copy is lowered, so the set keeps each name in its own case; Actions.CFG and
        // Actions.damaged.CFG must match as written.
        if (ToLowerText(lowered).starts_with("actions")) {
            names.insert(name);
        }
    }
    return names;
}

TEST_P(DamagedBindingsFileTest, KeepsTheGamesBindingForTheActionAndTheFilesName) {
    const DamagedBindingsCase& c = GetParam();
    WriteGameData({"effects/error.fx", "effects/simple.fx", "textures/error.tga"});
    WriteBytes("data/actions.cfg", Bytes(kGameBindings));
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    WriteBytes(c.file, Bytes(c.bytes));

    // The game's output file is printed if the run exits nonzero.
    EXPECT_EQ(WaitForGame(StartGame()), 0) << TextOf("game.out");

    EXPECT_NE(TextOf("log.txt").find(c.told), std::string::npos) << TextOf("log.txt");
    // Exactly two files match: the rewritten file and the damaged copy. The defaults live under
    // data/, not here.
    EXPECT_EQ(BindingsFiles(), (std::set<std::string>{c.file, c.kept}));
    EXPECT_EQ(TextOf(c.file), c.written);
    EXPECT_EQ(TextOf(c.kept), c.bytes);
}

// The second case gives the string an explicit length so the zero byte in "re\0start" stays in,
// where a plain literal would end. In the third case F5 is already held by menu, so restart is
// written with "undefined key".
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBindingsFileTest,
    ::testing::Values(
        DamagedBindingsCase{"LineNamingNoDevice", "actions.cfg", "menu;menu;Esc;false\r\nrestart;restart;1;TRUE\r\n",
                            kGameBindings, "actions.damaged.cfg",
                            "Key bindings: action \"restart\" is given by no line; it keeps its default key F5"},
        DamagedBindingsCase{"LineWithAZeroByteInAFileOfItsOwnCase", "Actions.CFG",
                            std::string("menu;menu;Esc;false\r\nrestart;re\0start;R;false\r\n", 44), kGameBindings,
                            "Actions.damaged.CFG",
                            "Key bindings: action \"restart\" is given by no line; it keeps its default key F5"},
        DamagedBindingsCase{"DefaultKeyThePlayerGaveAnotherAction", "actions.cfg",
                            "menu;menu;F5;false\r\nrestart;restart;1;TRUE\r\n",
                            "menu;menu;F5;false\r\nrestart;restart;undefined key;false\r\n", "actions.damaged.cfg",
                            "Key bindings: action \"restart\" is given by no line, and its default key F5 is held by "
                            "\"menu\"; it has no key"}),
    [](const ::testing::TestParamInfo<DamagedBindingsCase>& info) { return std::string(info.param.name); });

}  // namespace
