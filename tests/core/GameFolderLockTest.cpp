// One game to a folder, whatever stands in the lock file's place and
// whether or not the system gives locks; and a folder without the game's
// data is left as it was found. Played with the built program, as a
// player starts it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/RefusedSystemCall.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLock = "brackenfold.lock";
constexpr const char* kAnotherCopy = "Brackenfold cannot start: Another copy of the game runs in the folder ";

// What stands in the lock file's place as the game starts.
struct LockEntryCase {
    const char* name;
    void (*make)();
    // Why it is set aside, as a damaged file is, for a fresh lock file;
    // none when it is taken as the lock file.
    const char* setAsideBecause;
};

constexpr const char* kNotPlain = "it is not a plain file";

std::ostream& operator<<(std::ostream& out, const LockEntryCase& c) { return out << c.name; }

const LockEntryCase kLockEntries[] = {
    {"Nothing", [] {}, nullptr},
    // Its process is no longer there.
    {"FileOfACopyThatDied", [] { WriteBytes(kLock, Bytes("1 2 another-start\n")); }, nullptr},
    // Sparse: it takes no room on the disk.
    {"HugeFile", [] { WriteBytes(kLock, Bytes("x")); fs::resize_file(kLock, uint64_t{1536} << 20); }, nullptr},
    {"Pipe", [] { ASSERT_EQ(::mkfifo(kLock, 0644), 0); }, kNotPlain},
    {"Folder", [] { fs::create_directory(kLock); }, kNotPlain},
    {"LinkToNothing", [] { fs::create_symlink("gone/brackenfold.lock", kLock); }, kNotPlain},
    {"LinkToAnEndlessDevice", [] { fs::create_symlink("/dev/zero", kLock); }, kNotPlain},
    // Written over, it would be the save written over.
    {"SecondNameOfASave",
     [] {
         WriteBytes("save.sav", Bytes("a save"));
         fs::create_hard_link("save.sav", kLock);
     },
     "it is another file's too"},
};

class LockEntryTest : public ::testing::TestWithParam<LockEntryCase> {
protected:
    ScratchFolder folder_;
};

// The first copy plays, a second is refused while it does, and the first
// takes its lock file with it as it ends.
TEST_P(LockEntryTest, TheFirstCopyPlaysASecondIsRefusedAndNoLockFileStays) {
    WritePlayingGame();
    GetParam().make();
    const fs::file_type before = fs::symlink_status(kLock).type();
    const pid_t first = StartGame();
    ASSERT_TRUE(WaitForGameToLeave(first, "playing")) << TextOf("game.out");

    EXPECT_EQ(WaitForGame(StartGame({}, -1, "second.out")), 1) << TextOf("second.out");
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForGame(first), 0) << TextOf("game.out");

    EXPECT_NE(TextOf("second.out").find(kAnotherCopy + folder_.Path().string() + "."), std::string::npos)
        << TextOf("second.out");
    EXPECT_FALSE(fs::exists(fs::symlink_status(kLock)));
    const std::string log = TextOf("log.txt");
    EXPECT_EQ(log.find("cannot be locked"), std::string::npos) << log;
    if (GetParam().setAsideBecause != nullptr) {
        EXPECT_NE(log.find(std::string("brackenfold.lock is damaged (") + GetParam().setAsideBecause +
                           "); it is kept as brackenfold.damaged.lock"),
                  std::string::npos)
            << log;
        EXPECT_EQ(fs::symlink_status("brackenfold.damaged.lock").type(), before);
    }
    if (fs::exists("save.sav")) {
        EXPECT_EQ(TextOf("save.sav"), "a save");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
}

INSTANTIATE_TEST_SUITE_P(Entries, LockEntryTest, ::testing::ValuesIn(kLockEntries),
                         [](const ::testing::TestParamInfo<LockEntryCase>& info) { return info.param.name; });

// A game started where the system refuses every lock (ENOLCK).
pid_t StartGameWithoutLocks(const std::string& output) {
    return WithSystemCallRefused(SYS_flock, ENOLCK, [&] { return StartGame({}, -1, output); });
}

// Where the system gives no lock, the copy holding the folder is found by
// the process its lock file names; a copy that was killed holds nothing.
TEST(GameFolderWithoutLocksTest, ASecondCopyIsRefusedAndAKilledCopyHoldsNothing) {
    const ScratchFolder folder;
    WritePlayingGame();
    const pid_t first = StartGameWithoutLocks("game.out");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForGameToLeave(first, "playing")) << TextOf("game.out");

    EXPECT_EQ(WaitForGame(StartGameWithoutLocks("second.out")), 1) << TextOf("second.out");
    ::kill(first, SIGKILL);
    ASSERT_EQ(WaitForGame(first), 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(kLock)) << "a killed copy takes nothing with it";
    // Past the lock, a game started while "playing" is there ends at once.
    EXPECT_EQ(WaitForGame(StartGameWithoutLocks("third.out")), 0) << TextOf("third.out");

    EXPECT_NE(TextOf("second.out").find(kAnotherCopy + folder.Path().string() + "."), std::string::npos)
        << TextOf("second.out");
    EXPECT_NE(TextOf("game.out").find("The game folder is held without the system's lock: brackenfold.lock: cannot "
                                    "be locked: No locks available"),
              std::string::npos)
        << TextOf("game.out");
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Started from a folder that is not the game's, the game says so on
// standard error (and in a box where there is a screen) and leaves the
// folder as it was: no log file and no lock file, and the log there kept.
TEST(GameFolderWithoutDataTest, IsToldOfAndLeftAsItWasFound) {
    const ScratchFolder folder;
    fs::create_directory("player");
    WriteBytes("player/log.txt", Bytes("the last game's log\n"));
    WriteBytes("player/actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
    fs::current_path("player");

    EXPECT_EQ(WaitForGame(StartGame({}, -1, "../game.out")), 1) << TextOf("../game.out");

    EXPECT_NE(TextOf("../game.out")
                  .find("Brackenfold cannot start: The game's data is missing: there is no folder \"data\" in the "
                        "folder " +
                        (folder.Path() / "player").string() + "."),
              std::string::npos)
        << TextOf("../game.out");
    EXPECT_EQ(Entries("."), (std::set<std::string>{"actions.cfg", "log.txt"}));
    EXPECT_EQ(TextOf("log.txt"), "the last game's log\n");
    EXPECT_EQ(TextOf("actions.cfg"), "menu;menu;Esc;false\r\n");
}

}  // namespace
