#include "core/LockHolder.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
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

// The first line of a file the system keeps, or empty.
std::string SystemLine(const std::string& path) {
    const ReadDoor door(path, path);
    std::string text(kMostProcessLineBytes, '\0');
    text.resize(door.ReadAt(0, text.data(), text.size()));
    return text.substr(0, text.find('\n'));
}

// A record's third word, so never empty.
std::string SystemStart() {
    const std::string start = SystemLine("/proc/sys/kernel/random/boot_id");
    return start.empty() ? "unknown" : start;
}

std::string StatOf(int64_t process) { return SystemLine("/proc/" + std::to_string(process) + "/stat"); }

// The fields of a "stat" line from its third, the state, on. The process's
// name, in parentheses before them, may hold blanks and parentheses: they
// are counted from the last ")".
std::vector<std::string_view> FieldsAfterName(std::string_view stat) {
    const size_t name = stat.rfind(')');
    return name == std::string_view::npos ? std::vector<std::string_view>() : Words(stat.substr(name + 1));
}

}  // namespace

std::optional<LockHolder> LockHolder::ThisProcess() {
    const int64_t process = ::getpid();
    const std::optional<uint64_t> start = StartTicksFromStat(StatOf(process));
    return start ? std::optional<LockHolder>(LockHolder(process, *start, SystemStart())) : std::nullopt;
}

std::optional<LockHolder> LockHolder::FromRecord(std::string_view record) {
    const std::vector<std::string_view> words = Words(record.substr(0, record.find('\n')));
    if (words.size() != 3) {
        return std::nullopt;
    }
    const std::optional<int64_t> process = NumberOf<int64_t>(words[0]);
    const std::optional<uint64_t> start = NumberOf<uint64_t>(words[1]);
    if (!process || *process <= 0 || !start) {
        return std::nullopt;
    }
    return LockHolder(*process, *start, std::string(words[2]));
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

std::string LockHolder::Record() const {
    return std::to_string(process_) + " " + std::to_string(startTicks_) + " " + systemStart_ + "\n";
}

bool LockHolder::IsRunning() const {
    const std::string stat = StatOf(process_);
    return SystemStart() == systemStart_ && !HasEndedInStat(stat) && StartTicksFromStat(stat) == startTicks_;
}
