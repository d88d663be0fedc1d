#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

// The lines of a small text file a player keeps and may edit by hand (the
// settings, the key bindings), read alike whatever editor saved it: a UTF-8
// byte order mark before the first line is no part of it, and lines end at
// LF, CR LF or a lone CR. A line holding a zero byte, or longer than the
// most a line may be, is skipped whole, never split. Every line not taken
// as written (skipped here, refused by the caller, or giving again what an
// earlier line gave) is logged naming the file, and counts as damage.
class SettingsLines {
public:
    // file names the file in log lines.
    SettingsLines(std::string_view text, std::string file, size_t mostLineChars);

    // The next line; false at the end of the text.
    bool Next(std::string& line);
    // The caller refused the last line, and logged why.
    void Refuse() { ++damaged_; }
    // Whether an earlier line gave key; a repeat is logged: the last line's
    // is kept.
    bool Repeats(const std::string& key);
    // What was damaged ("2 lines not taken as written"); empty when nothing
    // was.
    std::string Damage() const;

private:
    std::string_view text_;
    std::string file_;
    size_t mostLineChars_;
    int number_ = 0;
    int damaged_ = 0;
    std::unordered_set<std::string> keys_;
};
