#include "core/LockHolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Budgets.h"
#include "core/ReadDoor.h"

namespace {

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) {
            break;
        }
        const size_t end = std::min(line.find_first_of(" \t\r\n", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

template <class Number>
std::optional<Number> NumberOf(std::string_view word) {
    Number number{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    return error == std::errc() && end == word.data() + word.size() ? std::optional<Number>(number) : std::nullopt;
}

// What the system keeps in a file: its first line, or why it could not be
// read. A file that is not there is neither.
struct SystemLine {
    std::string line;
    std::string unread;
    bool missing = false;
};

SystemLine ReadSystemLine(const std::string& path) {
    const ReadDoor door(path, path, ReadDoor::Telling::kToCallerOnly);
    if (door.IsMissing()) {
        return {"", "", true};
    }
    if (!door.IsOpen()) {
        return {"", path + ": " + door.Refusal()};
    }
    std::string text(kMostProcessLineBytes, '\0');
    text.resize(door.ReadAt(0, text.data(), text.size()));
    const int error = errno;
    if (error != 0) {
        return {"", path + ": it cannot be read (" + std::strerror(error) + ")"};
    }
    return {text.substr(0, text.find('\n')), ""};
}

// This start of the system, a record's third word, so never empty:
// "unknown" where the system names none. None when it could not be read.
std::optional<std::string> SystemStart(std::string& why) {
    const SystemLine start = ReadSystemLine("/proc/sys/kernel/random/boot_id");
    if (!start.unread.empty()) {
        why = start.unread;
        return std::nullopt;
    }
    return start.line.empty() ? "unknown" : start.line;
}

std::string StatPath(int64_t process) { return "/proc/" + std::to_string(process) + "/stat"; }

// The fields of a "stat" line from its third, the state, on. The process's
// name, in parentheses before them, may hold blanks and parentheses: they
// are counted from the last ")".
std::vector<std::string_view> FieldsAfterName(std::string_view stat) {
    const size_t name = stat.rfind(')');
    return name == std::string_view::npos ? std::vector<std::string_view>() : Words(stat.substr(name + 1));
}

// What the system tells of a process a record names.
enum class Life { kRuns, kEnded, kUntold };

// A process of that number is there though the system shows no file of
// it: /proc hides other users' processes where it is mounted so.
bool IsHidden(int64_t process) {
    return process <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
}

// Whether the process of that number that started then runs, in this start
// of the system, or why that cannot be told.
Life LifeOf(int64_t process, uint64_t startTicks, std::string& why) {
    const std::string path = StatPath(process);
    const SystemLine stat = ReadSystemLine(path);
    if (!stat.unread.empty()) {
        why = stat.unread;
        return Life::kUntold;
    }
    if (stat.missing) {
        if (!IsHidden(process)) {
            return Life::kEnded;
        }
        why = path + ": the system hides the process from this user";
        return Life::kUntold;
    }
    if (LockHolder::HasEndedInStat(stat.line)) {
        return Life::kEnded;
    }
    const std::optional<uint64_t> start = LockHolder::StartTicksFromStat(stat.line);
    if (!start) {
        why = path + ": it names no start";
        return Life::kUntold;
    }
    return *start == startTicks ? Life::kRuns : Life::kEnded;
}

}  // namespace

std::optional<LockHolder> LockHolder::ThisProcess() {
    const int64_t process = ::getpid();
    const std::optional<uint64_t> start = StartTicksFromStat(ReadSystemLine(StatPath(process)).line);
    std::string why;
    const std::optional<std::string> systemStart = SystemStart(why);
    const std::optional<Folder> folder = WorkingFolder();
    return start && systemStart && folder
               ? std::optional<LockHolder>(LockHolder(process, *start, *systemStart, *folder))
               : std::nullopt;
}

std::optional<LockHolder> LockHolder::FromRecord(std::string_view record) {
    const std::vector<std::string_view> words = Words(record.substr(0, record.find('\n')));
    if (words.size() != 5) {
        return std::nullopt;
    }
    const std::optional<int64_t> process = NumberOf<int64_t>(words[0]);
    const std::optional<uint64_t> start = NumberOf<uint64_t>(words[1]);
    const std::optional<uint64_t> device = NumberOf<uint64_t>(words[3]);
    const std::optional<uint64_t> node = NumberOf<uint64_t>(words[4]);
    if (!process || *process <= 0 || !start || !device || !node) {
        return std::nullopt;
    }
    return LockHolder(*process, *start, std::string(words[2]), Folder{*device, *node});
}

std::optional<uint64_t> LockHolder::StartTicksFromStat(std::string_view stat) {
    constexpr size_t kStartAfterName = 22 - 3;
    const std::vector<std::string_view> fields = FieldsAfterName(stat);
    return fields.size() > kStartAfterName ? NumberOf<uint64_t>(fields[kStartAfterName]) : std::nullopt;
}

// "X" is a process being removed, "x" on some older kernels.
bool LockHolder::HasEndedInStat(std::string_view stat) {
    const std::vector<std::string_view> fields = FieldsAfterName(stat);
    return !fields.empty() && (fields[0] == "Z" || fields[0] == "X" || fields[0] == "x");
}

bool LockHolder::TagNamesAnEndedProcess(std::string_view tag) {
    const size_t dash = tag.find('-');
    const std::optional<int64_t> process =
        dash == std::string_view::npos ? std::nullopt : NumberOf<int64_t>(tag.substr(0, dash));
    const std::optional<uint64_t> start =
        dash == std::string_view::npos ? std::nullopt : NumberOf<uint64_t>(tag.substr(dash + 1));
    std::string why;
    return process && *process > 0 && start && LifeOf(*process, *start, why) == Life::kEnded;
}

std::string LockHolder::Record() const {
    return std::to_string(process_) + " " + std::to_string(startTicks_) + " " + systemStart_ + " " +
           std::to_string(folder_.device) + " " + std::to_string(folder_.node) + "\n";
}

std::string LockHolder::Tag() const { return std::to_string(process_) + "-" + std::to_string(startTicks_); }

bool LockHolder::HoldsTheWorkingFolder(std::string& why) const {
    if (WorkingFolder() != folder_) {
        return false;
    }
    const std::optional<std::string> systemStart = SystemStart(why);
    return systemStart && *systemStart == systemStart_ && LifeOf(process_, startTicks_, why) == Life::kRuns;
}

std::optional<LockHolder::Folder> LockHolder::WorkingFolder() {
    struct stat status {};
    return ::stat(".", &status) == 0 ? std::optional(Folder{status.st_dev, status.st_ino}) : std::nullopt;
}
