// A game started with an end signal ignored, as nohup or a shell's
// background job starts it, lets that signal pass it by.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "support/EndSignalCases.h"
#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/ScratchFolder.h"

namespace {

// Starts the game with the signal ignored, as the processes started while
// this lives are; this process's own handling is put back after.
pid_t StartGameIgnoring(int signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction kept {};
    ::sigaction(signal, &ignore, &kept);
    const pid_t game = StartGame();
    ::sigaction(signal, &kept, nullptr);
    return game;
}

class IgnoredEndSignalTest : public ::testing::TestWithParam<EndSignalCase> {};

// The game plays on through it, and ends as ever by another.
TEST_P(IgnoredEndSignalTest, PassesThePlayingGameBy) {
    const ScratchFolder folder;
    WritePlayingGame();
    const pid_t game = StartGameIgnoring(GetParam().signal);
    ASSERT_TRUE(WaitForGameToLeave(game, "playing")) << TextOf("game.out");

    ::kill(game, GetParam().signal);
    WriteBytes("go", {});
    ASSERT_TRUE(WaitForGameToLeave(game, "went")) << "the game ended:\n" << TextOf("game.out");

    ::kill(game, GetParam().signal == SIGTERM ? SIGINT : SIGTERM);
    EXPECT_EQ(WaitForGame(game), 0) << TextOf("game.out");
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredEndSignalTest, EndSignalCases(), EndSignalCaseName);

}  // namespace
