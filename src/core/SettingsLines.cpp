/*
 * Splits settings text into lines, one per Next call, and keeps a line number for the log lines, a
 * count of damaged lines and the set of keys already seen.
 */
#include "core/SettingsLines.h"

#include <algorithm>
#include <utility>

#include "core/PLog.h"
#include "core/TextUtils.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

SettingsLines::SettingsLines(std::string_view text, std::string file, size_t mostLineChars)
    : text_(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text),
      file_(std::move(file)),
      mostLineChars_(mostLineChars) {}

bool SettingsLines::Next(std::string& line) {
    while (!text_.empty()) {
        ++number_;
        // A last line without an ending has no CR or LF, so the find gives npos and the line runs
        // to the end of the text.
        const size_t end = std::min(text_.find_first_of("\r\n"), text_.size());
        const std::string_view found = text_.substr(0, end);
        const bool crLf = text_.substr(end).starts_with("\r\n");
        // A CR LF pair is taken whole and a lone CR or LF alone, and min keeps an unended last
        // line from running past the text: "a", CR, "b" gives "a" and then "b".
        text_.remove_prefix(std::min(text_.size(), end + (crLf ? 2 : 1)));
        if (found.size() > mostLineChars_) {
            LogMessage(GetLogStream(), 0, "%s line %d is longer than %zu characters; skipped", file_.c_str(), number_,
                       mostLineChars_);
        } else if (found.find('\0') != std::string_view::npos) {
            LogMessage(GetLogStream(), 0, "%s line %d holds a zero byte; skipped", file_.c_str(), number_);
        } else {
            line.assign(found);
            return true;
        }
        ++damaged_;
    }
    return false;
}

bool SettingsLines::Repeats(const std::string& key) {
    // insert reports false in second for a key that is already in the set.
    if (keys_.insert(key).second) {
        return false;
    }
    ++damaged_;
    LogMessage(GetLogStream(), 0, "%s gives \"%s\" on more than one line; the last one is kept", file_.c_str(),
               ClipForLog(key).c_str());
    return true;
}

std::string SettingsLines::Damage() const {
    if (damaged_ == 0) {
        return {};
    }
    return std::to_string(damaged_) + (damaged_ == 1 ? " line" : " lines") + " not taken as written";
}
