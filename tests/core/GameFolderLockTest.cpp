// One game to a folder, whatever stands in the lock file's place and
// whether or not the system gives locks; and a folder without the game's
// data is left as it was found. Played with the built program, as a
// player starts it; copies that start at the same moment, or are killed
// or held up as they take the folder, take the lock as the game does, each
// in a process of the test's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/GameFolderLock.h"
#include "support/AnotherUser.h"
#include "support/ChildWait.h"
#include "support/DescriptorLimit.h"
#include "support/GameRun.h"
#include "support/PlayingGame.h"
#include "support/RefusedSystemCall.h"
#include "support/ScratchFolder.h"
#include "support/SystemCallSteps.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLock = "brackenfold.lock";
constexpr const char* kAnotherCopy = "Brackenfold cannot start: Another copy of the game runs in the folder ";

// What stands in the lock file's place as the game starts.
struct LockEntryCase {
    const char* name;
    void (*make)();
    // What the log tells of it as it goes for a fresh lock file; none when
    // it is taken as the lock file.
    const char* told;
    // It is kept as brackenfold.damaged.lock, as a damaged file is.
    bool keptAside;
};

constexpr const char* kNotPlain =
    "brackenfold.lock is damaged (it is not a plain file); it is kept as brackenfold.damaged.lock";
constexpr const char* kSecondName = "brackenfold.lock is another file's too (a copy of the game folder by hard links, "
                                    "or a second name of a save): its other names keep it, and this folder's name for "
                                    "it is removed";

std::ostream& operator<<(std::ostream& out, const LockEntryCase& c) { return out << c.name; }

const LockEntryCase kLockEntries[] = {
    {"Nothing", [] {}, nullptr, false},
    // Its process is no longer there.
    {"FileOfACopyThatDied", [] { WriteBytes(kLock, Bytes("1 2 another-start\n")); }, nullptr, false},
    // Sparse: it takes no room on the disk.
    {"HugeFile", [] { WriteBytes(kLock, Bytes("x")); fs::resize_file(kLock, uint64_t{1536} << 20); }, nullptr, false},
    {"Pipe", [] { ASSERT_EQ(::mkfifo(kLock, 0644), 0); }, kNotPlain, true},
    {"Folder", [] { fs::create_directory(kLock); }, kNotPlain, true},
    {"LinkToNothing", [] { fs::create_symlink("gone/brackenfold.lock", kLock); }, kNotPlain, true},
    {"LinkToAnEndlessDevice", [] { fs::create_symlink("/dev/zero", kLock); }, kNotPlain, true},
    // Written over, it would be the save written over; its name is the
    // save's to keep.
    {"SecondNameOfASave",
     [] {
         WriteBytes("save.sav", Bytes("a save"));
         fs::create_hard_link("save.sav", kLock);
     },
     kSecondName, false},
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
    if (GetParam().told != nullptr) {
        EXPECT_NE(log.find(GetParam().told), std::string::npos) << log;
    }
    EXPECT_EQ(fs::symlink_status("brackenfold.damaged.lock").type(),
              GetParam().keptAside ? before : fs::file_type::not_found);
    if (fs::exists("save.sav")) {
        EXPECT_EQ(TextOf("save.sav"), "a save");
        EXPECT_EQ(fs::hard_link_count("save.sav"), 1u);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
}

INSTANTIATE_TEST_SUITE_P(Entries, LockEntryTest, ::testing::ValuesIn(kLockEntries),
                         [](const ::testing::TestParamInfo<LockEntryCase>& info) { return info.param.name; });

// A game started where the system refuses every lock (ENOLCK).
pid_t StartGameWithoutLocks(const std::string& output) {
    return WithSystemCallRefused(SYS_flock, ENOLCK, [&] { return StartGame({}, -1, output); });
}

// Whether the system gives the games of a test the lock it asks for.
struct LockMode {
    const char* name;
    bool givesLocks;
};

std::ostream& operator<<(std::ostream& out, const LockMode& mode) { return out << mode.name; }

const LockMode kLockModes[] = {{"WithLocks", true}, {"WithoutLocks", false}};

pid_t StartGameIn(const LockMode& mode, const std::string& output) {
    return mode.givesLocks ? StartGame({}, -1, output) : StartGameWithoutLocks(output);
}

// The name of a test of a case in a lock mode: "<case>_<mode>".
template <typename Case>
std::string CaseInMode(const ::testing::TestParamInfo<std::tuple<LockMode, Case>>& info) {
    return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
}

// A child of the test that has ended and is not reaped yet, as a killed
// game is until its parent takes its status: its entry in /proc stays, in
// state Z, until this goes.
class EndedChild {
public:
    // Waits until the child has ended, leaving its status to be taken. A
    // process killed does nothing more; it is stuck when it has not ended
    // within the time a hang takes.
    explicit EndedChild(pid_t pid) : pid_(pid) {
        const auto deadline = std::chrono::steady_clock::now() + HangLimits{}.still;
        while (!HasEnded() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~EndedChild() { Reap(); }
    EndedChild(const EndedChild&) = delete;
    EndedChild& operator=(const EndedChild&) = delete;

    bool HasEnded() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }
    // Its status, taken now.
    int Reap() {
        const int status = pid_ > 0 ? WaitForChild(pid_) : -1;
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// A child of the test that ends at once.
pid_t StartEndingChild() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    return child;
}

// When a process started, in clock ticks since the system started: field
// 22 of its stat line, counted from its name's closing parenthesis.
uint64_t StartTicksOf(pid_t pid) {
    const std::string stat = TextOf("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int at = 3; at <= 22; ++at) {
        fields >> field;
    }
    return std::stoull(field);
}

std::string ThisStartOfTheSystem() {
    const std::string boot = TextOf("/proc/sys/kernel/random/boot_id");
    return boot.substr(0, boot.find('\n'));
}

// A lock file's record: a process, its start, the system's start and the
// folder it holds (its device and its number there).
std::string RecordOf(pid_t pid, uint64_t startTicks, const std::string& systemStart, const fs::path& folder = ".") {
    struct stat status {};
    EXPECT_EQ(::stat(folder.c_str(), &status), 0) << folder;
    return std::to_string(pid) + " " + std::to_string(startTicks) + " " + systemStart + " " +
           std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + "\n";
}

std::string RecordOf(pid_t pid, const fs::path& folder = ".") {
    return RecordOf(pid, StartTicksOf(pid), ThisStartOfTheSystem(), folder);
}

// The names in the working folder that begin so.
std::set<std::string> NamesBeginning(const std::string& start) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(start, 0) == 0) {
            names.insert(name);
        }
    }
    return names;
}

// The names the lock leaves in the folder: its file, and any of its own
// beside it.
std::set<std::string> LockNames() { return NamesBeginning(kLock); }

// What the lock keeps aside in the folder, as damaged files are.
std::set<std::string> KeptAside() { return NamesBeginning("brackenfold.damaged"); }

class LockModeTest : public ::testing::TestWithParam<LockMode> {
protected:
    ScratchFolder folder_;
};

// The copy holding the folder is found while it plays, by the system's lock
// or, without one, by the process its lock file names; a copy that was
// killed holds nothing, even before its parent has taken its status.
TEST_P(LockModeTest, ASecondCopyIsRefusedAndAKilledCopyHoldsNothingBeforeItIsReaped) {
    WritePlayingGame();
    const pid_t first = StartGameIn(GetParam(), "game.out");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForGameToLeave(first, "playing")) << TextOf("game.out");

    EXPECT_EQ(WaitForGame(StartGameIn(GetParam(), "second.out")), 1) << TextOf("second.out");
    ::kill(first, SIGKILL);
    EndedChild killed(first);
    ASSERT_TRUE(killed.HasEnded());
    ASSERT_TRUE(fs::exists(kLock)) << "a killed copy takes nothing with it";
    // Past the lock, a game started while "playing" is there ends at once.
    EXPECT_EQ(WaitForGame(StartGameIn(GetParam(), "third.out")), 0) << TextOf("third.out");
    EXPECT_EQ(killed.Reap(), 128 + SIGKILL);

    EXPECT_NE(TextOf("second.out").find(kAnotherCopy + folder_.Path().string() + "."), std::string::npos)
        << TextOf("second.out");
    EXPECT_EQ(TextOf("game.out").find("The game folder is held without the system's lock: brackenfold.lock: cannot "
                                      "be locked: No locks available") != std::string::npos,
              !GetParam().givesLocks)
        << TextOf("game.out");
    EXPECT_EQ(LockNames(), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, LockModeTest, ::testing::ValuesIn(kLockModes),
                         [](const ::testing::TestParamInfo<LockMode>& info) { return info.param.name; });

// A record found in the lock file as a game starts, naming a process of
// the test's.
struct FoundRecordCase {
    const char* name;
    // The record; a child it names that has ended is kept unreaped in
    // ended until the test is over.
    std::string (*record)(std::optional<EndedChild>& ended);
    // It names a process that runs, so it holds the folder where the
    // system gives no locks.
    bool namesAHolder;
};

std::ostream& operator<<(std::ostream& out, const FoundRecordCase& c) { return out << c.name; }

const FoundRecordCase kFoundRecords[] = {
    {"OfThisProcess", [](std::optional<EndedChild>&) { return RecordOf(::getpid()); }, true},
    // Its number given again, to a process that started later.
    {"OfThisProcessNumberStartedAtAnotherTime",
     [](std::optional<EndedChild>&) {
         return RecordOf(::getpid(), StartTicksOf(::getpid()) + 1, ThisStartOfTheSystem());
     },
     false},
    // A folder copied while its game plays holds the record of that game.
    {"OfThisProcessInAnotherFolder", [](std::optional<EndedChild>&) { return RecordOf(::getpid(), ".."); }, false},
    {"OfThisProcessNumberInAnotherStartOfTheSystem",
     [](std::optional<EndedChild>&) {
         return RecordOf(::getpid(), StartTicksOf(::getpid()), "2b1c0e4e-another-start");
     },
     false},
    {"OfAProcessEndedButNotReaped",
     [](std::optional<EndedChild>& ended) {
         const pid_t child = StartEndingChild();
         ended.emplace(child);
         return RecordOf(child);
     },
     false},
    {"OfAProcessEndedAndReaped",
     [](std::optional<EndedChild>&) {
         const pid_t child = StartEndingChild();
         const std::string record = RecordOf(child);
         EndedChild(child).Reap();
         return record;
     },
     false},
};

class FoundRecordTest : public ::testing::TestWithParam<std::tuple<LockMode, FoundRecordCase>> {
protected:
    ScratchFolder folder_;
    std::optional<EndedChild> ended_;
};

// Where the system gives locks, only its lock decides, whatever the lock
// file says (a folder copied while its game plays holds a record naming
// that game). Without locks, the record decides: a game starts unless it
// names a process that still runs, the one that started then, in this
// start of the system. A refused game leaves the record as it found it; a
// game that played takes its lock file with it.
TEST_P(FoundRecordTest, RefusesAStartOnlyWithoutLocksAndWhenItNamesAProcessThatRuns) {
    const auto& [mode, found] = GetParam();
    WritePlayingGame();
    WriteBytes("playing", Bytes(""));
    const std::string record = found.record(ended_);
    WriteBytes(kLock, Bytes(record));
    const bool refused = !mode.givesLocks && found.namesAHolder;

    EXPECT_EQ(WaitForGame(StartGameIn(mode, "game.out")), refused ? 1 : 0) << TextOf("game.out");

    EXPECT_EQ(TextOf("game.out").find(kAnotherCopy) != std::string::npos, refused) << TextOf("game.out");
    EXPECT_EQ(LockNames(), refused ? std::set<std::string>{kLock} : std::set<std::string>());
    EXPECT_EQ(TextOf(kLock), refused ? record : "");
}

INSTANTIATE_TEST_SUITE_P(Records, FoundRecordTest,
                         ::testing::Combine(::testing::ValuesIn(kLockModes), ::testing::ValuesIn(kFoundRecords)),
                         CaseInMode<FoundRecordCase>);

// How a folder is copied while its game plays.
struct FolderCopyCase {
    const char* name;
    fs::copy_options how;
    // The copy's lock file is the original's own.
    bool byHardLinks;
};

std::ostream& operator<<(std::ostream& out, const FolderCopyCase& c) { return out << c.name; }

const FolderCopyCase kFolderCopies[] = {
    // As cp -a copies it.
    {"FileByFile", fs::copy_options::recursive | fs::copy_options::copy_symlinks, false},
    // As cp -al does.
    {"ByHardLinks", fs::copy_options::recursive | fs::copy_options::create_hard_links, true},
};

class CopiedGameFolderTest : public ::testing::TestWithParam<std::tuple<LockMode, FolderCopyCase>> {
protected:
    ScratchFolder folder_;
};

// A folder copied whole while its game plays holds a lock file naming that
// game, or that game's own lock file: a game plays in the copy all the
// same, and the game of the original keeps its folder from a second copy.
TEST_P(CopiedGameFolderTest, PlaysWhileTheGameOfTheOriginalKeepsItsFolder) {
    const auto& [mode, copy] = GetParam();
    fs::create_directory("original");
    fs::current_path("original");
    WritePlayingGame();
    const pid_t original = StartGameIn(mode, "game.out");
    ASSERT_TRUE(WaitForGameToLeave(original, "playing")) << TextOf("game.out");
    const std::string originalLog = TextOf("log.txt");
    ASSERT_FALSE(originalLog.empty());
    fs::copy(".", "../copy", copy.how);
    ASSERT_TRUE(fs::exists("../copy/brackenfold.lock"));

    fs::current_path("../copy");
    // A game started while "playing" is there ends at once.
    EXPECT_EQ(WaitForGame(StartGameIn(mode, "copy.out")), 0) << TextOf("copy.out");
    EXPECT_EQ(TextOf("copy.out").find(kAnotherCopy), std::string::npos) << TextOf("copy.out");
    EXPECT_EQ(TextOf("copy.out").find(kSecondName) != std::string::npos, copy.byHardLinks) << TextOf("copy.out");
    EXPECT_EQ(LockNames(), std::set<std::string>());
    EXPECT_EQ(KeptAside(), std::set<std::string>());
    EXPECT_EQ(TextOf("../original/log.txt").substr(0, originalLog.size()), originalLog)
        << "the copy's log is a file of its own";
    fs::current_path("../original");
    EXPECT_EQ(WaitForGame(StartGameIn(mode, "second.out")), 1) << TextOf("second.out");
    ::kill(original, SIGTERM);
    EXPECT_EQ(WaitForGame(original), 0) << TextOf("game.out");

    EXPECT_NE(TextOf("second.out").find(kAnotherCopy + (folder_.Path() / "original").string() + "."),
              std::string::npos)
        << TextOf("second.out");
    EXPECT_EQ(LockNames(), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Copies, CopiedGameFolderTest,
                         ::testing::Combine(::testing::ValuesIn(kLockModes), ::testing::ValuesIn(kFolderCopies)),
                         CaseInMode<FolderCopyCase>);

// A pipe, its ends closed as it goes.
class Pipe {
public:
    Pipe() {
        if (::pipe(ends_) != 0) {
            ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        }
    }
    ~Pipe() {
        CloseReading();
        CloseWriting();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int Reading() const { return ends_[0]; }
    int Writing() const { return ends_[1]; }
    void CloseReading() { Close(ends_[0]); }
    void CloseWriting() { Close(ends_[1]); }

private:
    static void Close(int& end) {
        if (end >= 0) {
            ::close(end);
        }
        end = -1;
    }

    int ends_[2] = {-1, -1};
};

// Waits until every writer of the pipe has closed it.
void AwaitClose(int reading) {
    char byte = 0;
    while (::read(reading, &byte, 1) > 0 || errno == EINTR) {
    }
}

// How a copy's take of the folder went, as the copy tells it.
constexpr char kHeld = 'h';
constexpr char kRefused = 'r';
constexpr char kFailed = 'f';
constexpr char kCannotTell = 'u';

char OutcomeOf(const GameFolderLock& lock) {
    if (lock.HeldByAnother()) {
        return kRefused;
    }
    if (!lock.CannotTell().empty()) {
        return kCannotTell;
    }
    return lock.Failure().empty() ? kHeld : kFailed;
}

// How a take of the folder went; what it took is let go.
char TakeAndLetGo() {
    const GameFolderLock lock;
    return OutcomeOf(lock);
}

// A copy taking the folder, as the game takes it, in a process of its own:
// it takes it once go closes, tells how that went on told and holds what
// it took until release closes.
pid_t StartTake(Pipe& go, Pipe& told, Pipe& release) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        go.CloseWriting();
        told.CloseReading();
        release.CloseWriting();
        AwaitClose(go.Reading());
        bool toldIt = false;
        {
            const GameFolderLock lock;
            const char outcome = OutcomeOf(lock);
            toldIt = ::write(told.Writing(), &outcome, 1) == 1;
            AwaitClose(release.Reading());
        }
        ::_exit(toldIt ? 0 : 1);
    }
    return pid;
}

// Copies take the folder at the same moment, and hold what they took until
// all have told how their takes went: what they told, in order, or less
// when one ended or hung first.
std::string TakesAtOnce(const LockMode& mode, int copies) {
    Pipe go;
    Pipe told;
    Pipe release;
    const auto start = [&] {
        std::vector<pid_t> started;
        for (int copy = 0; copy < copies; ++copy) {
            started.push_back(StartTake(go, told, release));
        }
        return started;
    };
    const std::vector<pid_t> takes = mode.givesLocks ? start() : WithSystemCallRefused(SYS_flock, ENOLCK, start);
    told.CloseWriting();
    go.CloseWriting();
    std::vector<ChildWatch> watches(takes.begin(), takes.end());
    const auto anyEnded = [&watches] {
        int status = 0;
        return std::any_of(watches.begin(), watches.end(), [&](ChildWatch& watch) { return watch.Changed(status); });
    };
    std::string outcomes;
    while (outcomes.size() < takes.size() && !anyEnded()) {
        pollfd ready{told.Reading(), POLLIN, 0};
        char outcome = 0;
        if (::poll(&ready, 1, 10) > 0 && ::read(told.Reading(), &outcome, 1) == 1) {
            outcomes += outcome;
        }
    }
    release.CloseWriting();
    for (const pid_t take : takes) {
        if (outcomes.size() < takes.size()) {
            ::kill(take, SIGKILL);
        }
        WaitForChild(take);
    }
    return outcomes;
}

// Removes the lock's files from the folder.
void RemoveLockNames() {
    for (const std::string& name : LockNames()) {
        fs::remove(name);
    }
}

// A file of another folder's that this process holds the system's lock on,
// as the game of that folder does.
class HeldFile {
public:
    explicit HeldFile(const fs::path& path) : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(file_, LOCK_EX | LOCK_NB), 0) << path << ": " << std::strerror(errno);
    }
    ~HeldFile() { ::close(file_); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    int file_;
};

// What is in the lock file's place as copies start; a file it holds is
// held in held until the copies have told how their takes went.
struct StartingCase {
    const char* name;
    void (*make)(std::optional<HeldFile>& held);
};

std::ostream& operator<<(std::ostream& out, const StartingCase& c) { return out << c.name; }

const StartingCase kStartings[] = {
    {"Nothing", [](std::optional<HeldFile>&) {}},
    {"RecordOfAProcessThatEnded",
     [](std::optional<HeldFile>&) {
         const pid_t child = StartEndingChild();
         WriteBytes(kLock, Bytes(RecordOf(child)));
         EndedChild(child).Reap();
     }},
    // A folder copied while its game plays.
    {"RecordOfACopyInAnotherFolder",
     [](std::optional<HeldFile>&) {
         fs::create_directories("other");
         WriteBytes(kLock, Bytes(RecordOf(::getpid(), "other")));
     }},
    // A folder copied by hard links while its game plays.
    {"LockFileOfACopyInAnotherFolder",
     [](std::optional<HeldFile>& held) {
         held.reset();
         fs::remove_all("other");
         fs::create_directory("other");
         WriteBytes("other/brackenfold.lock", Bytes(RecordOf(::getpid(), "other")));
         held.emplace("other/brackenfold.lock");
         fs::create_hard_link("other/brackenfold.lock", kLock);
     }},
};

// Enough rounds that copies taking the folder by reading the record and
// then writing their own, or removing a stale record without claiming it
// first, hold it together in some of them.
constexpr int kRoundsOfTakesAtOnce = 20;
constexpr int kCopiesAtOnce = 4;

class TakesAtOnceTest : public ::testing::TestWithParam<std::tuple<LockMode, StartingCase>> {
protected:
    // The copies write and sync their records over and over.
    ScratchFolder folder_ = ScratchFolder::InMemory();
};

// Of copies starting at the same moment exactly one holds the folder,
// whether they take it fresh or clear together what is in its place, and
// it leaves no file of the lock behind, round after round. Where the
// system gives no locks, the record is taken in one step.
TEST_P(TakesAtOnceTest, ExactlyOneCopyHoldsTheFolder) {
    const auto& [mode, starting] = GetParam();
    std::optional<HeldFile> held;
    for (int round = 0; round < kRoundsOfTakesAtOnce; ++round) {
        starting.make(held);
        std::string outcomes = TakesAtOnce(mode, kCopiesAtOnce);
        std::sort(outcomes.begin(), outcomes.end());
        ASSERT_EQ(outcomes, kHeld + std::string(kCopiesAtOnce - 1, kRefused)) << "in round " << round;
        ASSERT_EQ(LockNames(), std::set<std::string>()) << "in round " << round;
        ASSERT_EQ(KeptAside(), std::set<std::string>()) << "in round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Startings, TakesAtOnceTest,
                         ::testing::Combine(::testing::ValuesIn(kLockModes), ::testing::ValuesIn(kStartings)),
                         CaseInMode<StartingCase>);

// What the lock file holds as copies are killed taking the folder where
// the system gives no locks, and how the next copy's take goes.
struct KilledTakeCase {
    const char* name;
    std::string (*record)();
    char next;
};

std::ostream& operator<<(std::ostream& out, const KilledTakeCase& c) { return out << c.name; }

const KilledTakeCase kKilledTakes[] = {
    {"AStaleRecord", [] { return std::string("1 2 another-start\n"); }, kHeld},
    {"TheRecordOfACopyThatPlays", [] { return RecordOf(::getpid()); }, kRefused},
};

class KilledTakeTest : public ::testing::TestWithParam<KilledTakeCase> {
protected:
    ScratchFolder folder_ = ScratchFolder::InMemory();
};

// A copy killed at any step of its take (as it clears what killed copies
// left, sets a stale record aside, claims it, links its own into place,
// removes its own as it ends) leaves nothing that keeps the next copy out
// or that the next copy does not clear: after it, the lock's only file is
// the record of a copy that plays.
TEST_P(KilledTakeTest, LeavesNothingTheNextCopyDoesNotClear) {
    const std::string record = GetParam().record();
    const std::set<std::string> left =
        GetParam().next == kHeld ? std::set<std::string>() : std::set<std::string>{kLock};
    WriteBytes(kLock, Bytes(record));
    const int killed = WithSystemCallRefused(SYS_flock, ENOLCK, [&] {
        return KillAtEverySystemCall([] { const GameFolderLock lock; },
                                     [&](int step) {
                                         {
                                             const GameFolderLock next;
                                             EXPECT_EQ(OutcomeOf(next), GetParam().next)
                                                 << "after a take killed at its system call " << step << ": "
                                                 << next.Failure();
                                             EXPECT_EQ(next.Note().empty(), GetParam().next != kHeld)
                                                 << "it is held by its record";
                                         }
                                         EXPECT_EQ(LockNames(), left)
                                             << "after a take killed at its system call " << step;
                                         RemoveLockNames();
                                         WriteBytes(kLock, Bytes(record));
                                     });
    });
    EXPECT_GT(killed, 10);
}

INSTANTIATE_TEST_SUITE_P(InPlace, KilledTakeTest, ::testing::ValuesIn(kKilledTakes),
                         [](const ::testing::TestParamInfo<KilledTakeCase>& info) { return info.param.name; });

// Where the system gives no locks, a copy held up between reading a stale
// record and claiming it, while another copy sets that record aside and
// links its own in its place, in a file the system gives the same number,
// leaves the record it finds then: it is refused, and the record stays.
TEST(FolderTakenWithoutLocksTest, ARecordPutInPlaceOfAStaleOneBeforeItIsClaimedStays) {
    const ScratchFolder folder = ScratchFolder::InMemory();
    WriteBytes(kLock, Bytes("1 2 another-start\n"));
    const std::string playing = RecordOf(::getpid());
    int links = 0;
    int status = 0;
    const StepEnd end = WithSystemCallRefused(SYS_flock, ENOLCK, [&] {
        return TraceSystemCalls([] { const GameFolderLock lock; ::_exit(OutcomeOf(lock)); },
                                [&](pid_t child, int) {
                                    const long call = SystemCallEntered(child);
                                    // Its first link, of its record into place, found the stale
                                    // one; its second claims it. Written over, it keeps its number.
                                    if ((call == SYS_link || call == SYS_linkat) && ++links == 2) {
                                        EXPECT_EQ(TextOf(kLock), "1 2 another-start\n");
                                        WriteBytes(kLock, Bytes(playing));
                                    }
                                    return AtSystemCall::kGoOn;
                                },
                                status);
    });

    ASSERT_EQ(end, StepEnd::kFinished);
    EXPECT_GE(links, 2);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRefused) << status;
    EXPECT_EQ(TextOf(kLock), playing);
}

// The names in the working folder and what each file holds ("" for what
// is no plain file), but for the log, which a take in a process of the
// test's may write here.
std::map<std::string, std::string> FilesHere() {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != "log.txt") {
            files[name] = entry.is_regular_file() ? TextOf(entry.path()) : "";
        }
    }
    return files;
}

// A folder the test and another user share, as players of one machine do.
void ShareTheFolder() { fs::permissions(".", fs::perms::all); }

constexpr const char* kWhetherAnotherCopy =
    "Brackenfold cannot start: Whether another copy of the game runs in the folder ";

// A game started by a player whose files no other user may read: its lock
// file, record and claims are the owner's alone.
pid_t StartGameOfAPrivatePlayer(const LockMode& mode, const std::string& output) {
    const auto start = [&] { return StartGame({}, -1, output, {"/bin/sh", "-c", "umask 077 && exec \"$0\""}); };
    return mode.givesLocks ? start() : WithSystemCallRefused(SYS_flock, ENOLCK, start);
}

class AnotherUserTest : public ::testing::TestWithParam<LockMode> {
protected:
    ScratchFolder folder_;
};

// A lock file that another user cannot open may be held: whether it is
// cannot be told, so the other user's game says why and ends, touching
// nothing, while the first plays on.
TEST_P(AnotherUserTest, IsRefusedByALockFileItCannotOpen) {
    if (!another_user::IsThere()) {
        GTEST_SKIP() << "only root can start a game as another user";
    }
    ShareTheFolder();
    WritePlayingGame();
    const pid_t first = StartGameOfAPrivatePlayer(GetParam(), "game.out");
    ASSERT_TRUE(WaitForGameToLeave(first, "playing")) << TextOf("game.out");
    const std::string held = TextOf(kLock);

    const pid_t second = GetParam().givesLocks
                             ? StartGame({}, -1, "second.out", another_user::Launcher())
                             : WithSystemCallRefused(SYS_flock, ENOLCK, [] {
                                   return StartGame({}, -1, "second.out", another_user::Launcher());
                               });
    EXPECT_EQ(WaitForGame(second), 1) << TextOf("second.out");
    EXPECT_EQ(TextOf(kLock), held);
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForGame(first), 0) << TextOf("game.out");

    EXPECT_NE(TextOf("second.out")
                  .find(kWhetherAnotherCopy + folder_.Path().string() +
                        " cannot be told: brackenfold.lock: it cannot be opened (Permission denied)."),
              std::string::npos)
        << TextOf("second.out");
    EXPECT_EQ(LockNames(), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, AnotherUserTest, ::testing::ValuesIn(kLockModes),
                         [](const ::testing::TestParamInfo<LockMode>& info) { return info.param.name; });

// The words that start a program as another user on a system whose /proc
// shows each user only their own processes (hidepid), in a mount of its
// own that leaves the test's /proc as it is.
std::vector<std::string> AnotherUserShownOwnProcesses() {
    std::string asThatUser;
    for (const std::string& word : another_user::Launcher()) {
        asThatUser += word + " ";
    }
    return {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
            "mount -t proc -o hidepid=invisible proc /proc && exec " + asThatUser + "\"$@\"", "sh"};
}

bool CanHideProcesses() {
    return RunProgram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/mount", "-t", "proc", "-o",
                                           "hidepid=invisible", "proc", "/proc"},
                      "/dev/null") == 0;
}

// Without locks, the playing copy is known by the process its record
// names; where the system hides that process from another user, whether
// it still plays cannot be told, and the other user's game says so and
// ends, its record left in place.
TEST(HiddenProcessesTest, AnotherUsersCopyCannotTellAndLeavesTheRecord) {
    if (!another_user::IsThere() || !CanHideProcesses()) {
        GTEST_SKIP() << "only root allowed to mount /proc can start a game as another user shown only their own";
    }
    const ScratchFolder folder;
    ShareTheFolder();
    WritePlayingGame();
    const pid_t first = StartGameWithoutLocks("game.out");
    ASSERT_TRUE(WaitForGameToLeave(first, "playing")) << TextOf("game.out");
    const std::string held = TextOf(kLock);

    const pid_t second = WithSystemCallRefused(
        SYS_flock, ENOLCK, [] { return StartGame({}, -1, "second.out", AnotherUserShownOwnProcesses()); });
    EXPECT_EQ(WaitForGame(second), 1) << TextOf("second.out");
    EXPECT_EQ(TextOf(kLock), held);
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForGame(first), 0) << TextOf("game.out");

    EXPECT_NE(TextOf("second.out")
                  .find(kWhetherAnotherCopy + folder.Path().string() + " cannot be told: /proc/" +
                        std::to_string(first) + "/stat: the system hides the process from this user."),
              std::string::npos)
        << TextOf("second.out");
    EXPECT_EQ(LockNames(), std::set<std::string>());
}

// A folder the game cannot write to, with no lock file in it, can be held
// by no copy: the game plays, and says it is not locked.
TEST(FolderOfAnotherUserTest, WithoutALockFilePlaysAndSaysItIsNotLocked) {
    if (!another_user::IsThere()) {
        GTEST_SKIP() << "only root can start a game as another user";
    }
    const ScratchFolder folder;
    fs::create_directory("player");
    fs::current_path("player");
    WriteGameData({"effects/error.fx", "effects/simple.fx", "textures/error.tga", "actions.cfg"});
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    const std::map<std::string, std::string> before = FilesHere();

    EXPECT_EQ(WaitForGame(StartGame({}, -1, "../game.out", another_user::Launcher())), 0)
        << TextOf("../game.out");

    EXPECT_NE(TextOf("../game.out")
                  .find("The game folder cannot be locked against a second copy: brackenfold.lock: cannot be "
                        "opened: Permission denied"),
              std::string::npos)
        << TextOf("../game.out");
    EXPECT_EQ(FilesHere(), before);
}

// How many descriptors a second copy has free as it starts: one is what
// it takes the lock file with, too few to read what the first copy holds
// the folder by, or to start at all.
struct DescriptorCase {
    const char* name;
    int free;
};

std::ostream& operator<<(std::ostream& out, const DescriptorCase& c) { return out << c.name; }

const DescriptorCase kDescriptorCases[] = {{"OneFree", 1}, {"TwoFree", 2}, {"ThreeFree", 3}, {"FiveFree", 5}};

// The words that start a program with that many descriptors free.
std::vector<std::string> WithDescriptorsFree(int free) {
    return {"/usr/bin/prlimit", "--nofile=" + std::to_string(DescriptorLimitLeaving(free))};
}

class TooFewDescriptorsTest : public ::testing::TestWithParam<std::tuple<LockMode, DescriptorCase>> {
protected:
    ScratchFolder folder_;
};

// A second copy that cannot open what the first holds the folder by takes
// nothing from it: it is refused, with the true reason, and the first's
// lock file stays as it was, so a third copy is refused too.
TEST_P(TooFewDescriptorsTest, ASecondCopyLeavesTheFirstsLockAsItWas) {
    const auto& [mode, descriptors] = GetParam();
    WritePlayingGame();
    const pid_t first = StartGameIn(mode, "game.out");
    ASSERT_TRUE(WaitForGameToLeave(first, "playing")) << TextOf("game.out");
    const std::string held = TextOf(kLock);

    const auto startSecond = [&] { return StartGame({}, -1, "second.out", WithDescriptorsFree(descriptors.free)); };
    const pid_t second = mode.givesLocks ? startSecond() : WithSystemCallRefused(SYS_flock, ENOLCK, startSecond);
    EXPECT_EQ(WaitForGame(second), 1) << TextOf("second.out");
    EXPECT_EQ(TextOf(kLock), held);
    EXPECT_EQ(WaitForGame(StartGameIn(mode, "third.out")), 1) << TextOf("third.out");
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForGame(first), 0) << TextOf("game.out");

    const std::string told = TextOf("second.out");
    EXPECT_TRUE(told.find(kAnotherCopy) != std::string::npos ||
                told.find(" cannot be told: brackenfold.lock: ") != std::string::npos)
        << told;
    EXPECT_EQ(told.find("data is missing"), std::string::npos) << told;
    EXPECT_NE(TextOf("third.out").find(kAnotherCopy), std::string::npos) << TextOf("third.out");
    EXPECT_EQ(LockNames(), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Descriptors, TooFewDescriptorsTest,
                         ::testing::Combine(::testing::ValuesIn(kLockModes), ::testing::ValuesIn(kDescriptorCases)),
                         CaseInMode<DescriptorCase>);

class StartWithTooFewDescriptorsTest : public ::testing::TestWithParam<LockMode> {
protected:
    ScratchFolder folder_;
};

// A game alone in its folder, started with a descriptor free for the
// folder's lock and no more, tells why it cannot start: the files it
// cannot open are not missing. It leaves no lock.
TEST_P(StartWithTooFewDescriptorsTest, SaysWhyAndLeavesNoLock) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitized build's checks take descriptors of their own, which this game uses up";
#endif
    WriteGameData({"effects/error.fx", "effects/simple.fx", "textures/error.tga", "actions.cfg"});
    WriteBytes("data/scripts/main.lua", Bytes("KillAllTasks()\nUpdate()\n"));
    const auto start = [] { return StartGame({}, -1, "game.out", WithDescriptorsFree(1)); };

    EXPECT_EQ(WaitForGame(GetParam().givesLocks ? start() : WithSystemCallRefused(SYS_flock, ENOLCK, start)), 1)
        << TextOf("game.out");

    const std::string told = TextOf("game.out");
    EXPECT_NE(told.find("Brackenfold cannot start: "), std::string::npos) << told;
    EXPECT_NE(told.find("(Too many open files)."), std::string::npos) << told;
    EXPECT_EQ(told.find("data is missing"), std::string::npos) << told;
    EXPECT_EQ(LockNames(), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, StartWithTooFewDescriptorsTest, ::testing::ValuesIn(kLockModes),
                         [](const ::testing::TestParamInfo<LockMode>& info) { return info.param.name; });

// What a copy finds under the lock's names and cannot read: it cannot
// tell whether another copy holds the folder.
struct UnreadCase {
    const char* name;
    void (*make)();
    bool givesLocks;
    // The copy is another user than the one who left what is there.
    bool anotherUser;
    // A read of what it opened fails (EIO).
    bool readsFail;
};

std::ostream& operator<<(std::ostream& out, const UnreadCase& c) { return out << c.name; }

const UnreadCase kUnreadCases[] = {
    // Another user's copy killed as it claimed a stale record, or claiming
    // it now.
    {"AClaimOfAnotherUser",
     [] {
         WriteBytes(kLock, Bytes("1 2 another-start\n"));
         WriteBytes("brackenfold.lock.aside", Bytes("1 2 another-start\n"));
         fs::permissions("brackenfold.lock.aside", fs::perms::owner_read | fs::perms::owner_write);
     },
     false, true, false},
    // Whether its record names a copy of this folder that holds it cannot
    // be told, so neither whether its name here is to go.
    {"ASecondNameOfAnotherUsersFile",
     [] {
         WriteBytes("save.sav", Bytes("a save"));
         fs::permissions("save.sav", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_hard_link("save.sav", kLock);
     },
     true, true, false},
    {"ARecordThatFailsToBeRead", [] { WriteBytes(kLock, Bytes("1 2 another-start\n")); }, false, false, true},
};

// A take of the folder, as the game takes it, in a process of its own,
// started as the case asks: how it went.
char TakeAsTheCaseAsks(const UnreadCase& c) {
    const auto start = [&c] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(!c.anotherUser || another_user::Become() ? TakeAndLetGo() : 0);
        }
        return pid;
    };
    const auto startInMode = [&] {
        return c.givesLocks ? start() : WithSystemCallRefused(SYS_flock, ENOLCK, start);
    };
    return static_cast<char>(
        WaitForChild(c.readsFail ? WithSystemCallRefused(SYS_pread64, EIO, startInMode) : startInMode()));
}

class UnreadTest : public ::testing::TestWithParam<UnreadCase> {
protected:
    ScratchFolder folder_ = ScratchFolder::InMemory();
};

// What could not be read is not taken for nothing there, nor for a stale
// record: the copy cannot tell, and removes or sets aside nothing.
TEST_P(UnreadTest, CannotTellAndLeavesEveryFileAsItWas) {
    if (GetParam().anotherUser && !another_user::IsThere()) {
        GTEST_SKIP() << "only root can take the folder as another user";
    }
    ShareTheFolder();
    GetParam().make();
    const std::map<std::string, std::string> before = FilesHere();

    EXPECT_EQ(TakeAsTheCaseAsks(GetParam()), kCannotTell);

    EXPECT_EQ(FilesHere(), before);
}

INSTANTIATE_TEST_SUITE_P(Readings, UnreadTest, ::testing::ValuesIn(kUnreadCases),
                         [](const ::testing::TestParamInfo<UnreadCase>& info) { return info.param.name; });

// A copy removing its folder's name for a file that is a save's too, whose
// save goes meanwhile (after it judged, before it claimed the name), keeps
// the file aside: the name here was its last.
TEST(SecondNameTest, WhoseOtherNamesWentMeanwhileIsKeptAside) {
    const ScratchFolder folder = ScratchFolder::InMemory();
    WriteBytes("save.sav", Bytes("a save"));
    fs::create_hard_link("save.sav", kLock);
    int links = 0;
    int status = 0;
    const StepEnd end = TraceSystemCalls([] { ::_exit(TakeAndLetGo()); },
                                         [&](pid_t child, int) {
                                             const long call = SystemCallEntered(child);
                                             // Its first link claims the name.
                                             if ((call == SYS_link || call == SYS_linkat) && ++links == 1) {
                                                 fs::remove("save.sav");
                                             }
                                             return AtSystemCall::kGoOn;
                                         },
                                         status);

    ASSERT_EQ(end, StepEnd::kFinished);
    EXPECT_EQ(links, 1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kHeld) << status;
    EXPECT_EQ(TextOf("brackenfold.damaged.lock"), "a save");
    EXPECT_EQ(LockNames(), std::set<std::string>());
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
