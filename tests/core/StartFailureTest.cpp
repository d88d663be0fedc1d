// Each task the game starts, made unable to begin as a player's folder or
// machine can make it, in the built program: the game either plays on
// without it and says so, or says why it cannot start and ends with a
// failure; either way on standard error and in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The bindings the game has when its data gives them, and when it does not.
constexpr const char* kGameBindings = "menu;menu;Esc;false\r\nrestart;restart;R;false\r\n";

struct TaskFailureCase {
    const char* name;
    void (*prepare)();
    std::vector<std::string> environment;
    int status;
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const TaskFailureCase& c) { return out << c.name; }

class TaskFailureTest : public ::testing::TestWithParam<TaskFailureCase> {
protected:
    // Every task has what it begins with; the game ends at once.
    void SetUp() override {
        WriteGameData({"effects/error.fx", "effects/simple.fx", "textures/error.tga", "actions.cfg", "particles.dat",
                       "spots.dat", "particlesystems.dat", "flames.dat", "weapons.dat"});
        WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    }

    ScratchFolder folder_;
};

// A game that plays gives the player keys for every action of its menus,
// and no game leaves its lock file.
TEST_P(TaskFailureTest, IsToldAndTheGamePlaysOnOrEndsWithAFailure) {
    GetParam().prepare();

    EXPECT_EQ(WaitForGame(StartGame(GetParam().environment)), GetParam().status) << TextOf("game.out");

    EXPECT_NE(TextOf("game.out").find(GetParam().told), std::string::npos) << TextOf("game.out");
    EXPECT_NE(TextOf("log.txt").find(GetParam().told), std::string::npos) << TextOf("log.txt");
    EXPECT_EQ(TextOf("actions.cfg"), GetParam().status == 0 ? kGameBindings : "");
    EXPECT_FALSE(fs::exists("brackenfold.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, TaskFailureTest,
    ::testing::Values(
        TaskFailureCase{"RendererOnAnOpenGLTooOld", [] {}, {"MESA_GL_VERSION_OVERRIDE=3.1"}, 1,
                        "Brackenfold cannot start: The graphics device cannot be made: OpenGL 4.5 needed, 3.1 found."},
        TaskFailureCase{"InputWithoutTheGamesBindings", [] { fs::remove("data/actions.cfg"); }, {}, 0,
                        "Cannot read Data\\Actions.cfg: no default bindings; the game's own are used"},
        TaskFailureCase{"InputWithTheGamesBindingsEmpty", [] { WriteBytes("data/actions.cfg", {}); }, {}, 0,
                        "Cannot read Data\\Actions.cfg: no default bindings; the game's own are used"},
        TaskFailureCase{"ParticlesWithoutTheirFile", [] { fs::remove("data/particles.dat"); }, {}, 0,
                        "Particle file \"data\\particles.dat\" could not be loaded; particles stay off"},
        TaskFailureCase{"WeaponsWithoutTheirTable", [] { fs::remove("data/weapons.dat"); }, {}, 0,
                        "Cannot load weapons \"Data\\weapons.dat\"; the game plays without weapons"}),
    [](const ::testing::TestParamInfo<TaskFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
