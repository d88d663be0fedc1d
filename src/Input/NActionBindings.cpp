/*
 * Reads and writes the action bindings of "Actions.cfg". Read clears all state, lets SettingsLines
 * choose the lines, joins them into text for CPSectionReader and hands each line to ReadLine,
 * which splits four fields, checks them with BindingOf and stores them with Add in both the
 * per-code key slots and the name map with its ordered name list. KeepDefaults fills in actions no
 * line gave from another instance, Write turns the ordered list back into lines quoted by Field so
 * the same reader gets them back, and SetAction changes the name map only.
 */
#include "Input/NActionBindings.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>

#include "Input/KeyNameTable.h"
#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/SettingsLines.h"
#include "core/TextUtils.h"
#include "platform/input/InputTypes.h"

namespace {

constexpr int kFieldCount = 4;
constexpr const char* kFileName = "Actions.cfg";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The buttons the mouse's state holds, numbered from 0.
constexpr double kMouseButtons = std::size(plat::input::DIMOUSESTATE{}.rgbButtons);

// A button of the mouse, written as a whole number and nothing more, as a
// setting is; none for anything else ("12abc", "-1", "300").
std::optional<uint8_t> ButtonCode(const std::string& text) {
    std::string number = text;
    TrimString(number);
    if (!IsNumberAlone(number)) {
        return std::nullopt;
    }
    const double button = TextToDouble(number);
    // The number must be whole and within range: "2" gives button 2, "2.5" fails the trunc test,
    // and a number equal to the button count is one past the last.
    return button >= 0.0 && button < kMouseButtons && std::trunc(button) == button
               ? std::optional<uint8_t>(static_cast<uint8_t>(button))
               : std::nullopt;
}

bool MakesComment(char last, char next) {
    return (last == '/' && (next == '/' || next == '*')) || (last == '*' && next == '/');
}

// A field as the reader gets it back: ";" and '"' go in quotes, and a quote
// stands between the characters of "//", "/*" and "*/", which would make the
// line a comment. Blank edges are quoted so a field of one space stays, and
// so is a leading byte order mark, which the first line would lose.
std::string Field(const std::string& text) {
    std::string out;
    bool quoted = !text.empty() && (IsBlankChar(text.front()) || IsBlankChar(text.back()) ||
                                    text.starts_with(kByteOrderMark));
    if (quoted) {
        out += '"';
    }
    for (const char c : text) {
        const bool special = c == ';' || c == '"';
        // A quote goes between the characters of a comment marker, and an unquoted ";" or '"'
        // opens a quote, closed at the end if still open: "x//y" becomes x/"/y" and "a;b" becomes
        // a";b".
        if ((!out.empty() && MakesComment(out.back(), c)) || (special && !quoted)) {
            out += '"';
            quoted = !quoted;
        }
        out += c;
        // A quote in the text is written twice, which the reader takes as one.
        if (c == '"') {
            out += '"';
        }
    }
    if (quoted) {
        out += '"';
    }
    return out;
}

}  // namespace

CNActionBindings::CNActionBindings() : actions_(kBucketCount) {}

// The lines as SettingsLines reads them, with the comments, blanks and
// empty lines the section reader drops.
std::string CNActionBindings::Read(const void* data, int32_t size) {
    // Everything is cleared first, so a read replaces the bindings rather than merging with them.
    keySlots_.fill(CNInputBinding());
    actions_.clear();
    actionNames_.clear();
    // A null pointer or a size of zero or less reads as empty text.
    SettingsLines lines(std::string_view(static_cast<const char*>(data), data != nullptr && size > 0 ? size : 0),
                        kFileName, kMostActionsFileBytes);
    std::string text;
    std::string line;
    while (lines.Next(line)) {
        text += line + '\n';
    }
    CPSectionReader reader(text.data(), static_cast<int32_t>(text.size()));
    while (reader.ReadLine(line)) {
        // A refused line is reported to SettingsLines, which gathers what Damage returns.
        if (!ReadLine(line, lines)) {
            lines.Refuse();
        }
    }
    return lines.Damage();
}

bool CNActionBindings::ReadLine(const std::string& line, SettingsLines& lines) {
    // Only the first four fields are taken; anything after a fourth ";" is not read.
    CPTokenizer tokenizer(line, ";", true);
    std::string fields[kFieldCount];
    for (std::string& field : fields) {
        tokenizer.NextToken(field);
    }
    const std::string& name = fields[0];
    const std::string& device = fields[3];
    // An empty flag means the keyboard, as "false" does.
    if (device != "true" && device != "false" && !device.empty()) {
        LogMessage(GetLogStream(), 0,
                   "Key bindings: action \"%s\" names no device (\"%s\" is neither \"true\", the mouse, nor "
                   "\"false\", the keyboard); the line is left out",
                   ClipForLog(name).c_str(), ClipForLog(device).c_str());
        return false;
    }
    const std::optional<CNInputBinding> binding = BindingOf(name, fields[1], fields[2], device == "true");
    if (!binding) {
        return false;
    }
    // A repeated action keeps the place of its first line.
    if (lines.Repeats(name)) {
        // Unbind clears the earlier line's key slot before Add writes the new one; Add leaves the
        // name's place in the ordered list alone because the name is already in the map.
        Unbind(name);
    }
    Add(name, *binding);
    return true;
}

void CNActionBindings::Add(const std::string& name, const CNInputBinding& binding) {
    if (actions_.find(name) == actions_.end()) {
        actionNames_.push_back(name);
    }
    if (!binding.mouse) {
        // Mouse bindings take no key slot. The slot's value holds the action name, and a later key
        // binding on the same code takes the slot while the earlier action still names that key in
        // the map.
        keySlots_[binding.code] = CNInputBinding{binding.code, binding.keyName, name, true, false};
    }
    actions_[name] = binding;
}

void CNActionBindings::KeepDefaults(const CNActionBindings& defaults) {
    for (const std::string& name : defaults.actionNames_) {
        if (actions_.find(name) != actions_.end()) {
            continue;
        }
        const CNInputBinding& binding = defaults.actions_.at(name);
        const CNInputBinding& slot = keySlots_[binding.code];
        // The slot matters only for keyboard defaults; a mouse default is always added.
        if (!binding.mouse && slot.active) {
            LogMessage(GetLogStream(), 0,
                       "Key bindings: action \"%s\" is given by no line, and its default key %s is held by \"%s\"; "
                       "it has no key",
                       ClipForLog(name).c_str(), ClipForLog(binding.keyName).c_str(), ClipForLog(slot.value).c_str());
            actionNames_.push_back(name);
            // The action is still listed, with code 0, "undefined key" and its default value, but
            // takes no key slot.
            actions_[name] = CNInputBinding{0, KeyNameTable::kUndefined, binding.value, true, false};
            continue;
        }
        LogMessage(GetLogStream(), 0, "Key bindings: action \"%s\" is given by no line; it keeps its default key %s",
                   ClipForLog(name).c_str(), ClipForLog(binding.keyName).c_str());
        Add(name, binding);
    }
}

std::optional<CNInputBinding> CNActionBindings::BindingOf(const std::string& name, const std::string& value,
                                                          const std::string& key, bool mouse) {
    if (mouse) {
        const std::optional<uint8_t> button = ButtonCode(key);
        if (!button) {
            LogMessage(GetLogStream(), 0,
                       "Key bindings: action \"%s\" names no mouse button (\"%s\") of the mouse's 0 to %d; the line "
                       "is left out",
                       ClipForLog(name).c_str(), ClipForLog(key).c_str(), static_cast<int>(kMouseButtons) - 1);
            return std::nullopt;
        }
        // The key field is kept as written; Write outputs the button number instead, so " 2 "
        // comes back as "2".
        return CNInputBinding{*button, key, value, true, true};
    }
    uint8_t code = 0;
    if (!KeyNameTable::FindCode(key, code)) {
        LogMessage(GetLogStream(), 0, "Key bindings: action \"%s\" names no key (\"%s\"); the line is left out",
                   ClipForLog(name).c_str(), ClipForLog(key).c_str());
        return std::nullopt;
    }
    return CNInputBinding{code, key, value, true, false};
}

// An action's earlier line gives way to its last: the key it bound no
// longer sends it.
void CNActionBindings::Unbind(const std::string& name) {
    const CNInputBinding& earlier = actions_.at(name);
    CNInputBinding& slot = keySlots_[earlier.code];
    // The slot is cleared only while it still sends this action; a later line may already have
    // given that key to another.
    if (!earlier.mouse && slot.active && slot.value == name) {
        slot = CNInputBinding();
    }
}

std::string CNActionBindings::Write() const {
    std::string text;
    for (const std::string& name : actionNames_) {
        const CNInputBinding& binding = actions_.at(name);
        const std::string key = binding.mouse ? std::to_string(binding.code) : binding.keyName;
        text += Field(name) + ";" + Field(binding.value) + ";" + Field(key) + ";" +
                (binding.mouse ? "true" : "false") + "\r\n";
    }
    return text;
}

void CNActionBindings::SetAction(const std::string& value, const std::string& keyName) {
    // Only the first keyboard binding in line order naming keyName gives it up, and it does so
    // even when no action has value or keyName is no key name.
    if (CNInputBinding* const holder = FindKeyBinding(keyName)) {
        *holder = CNInputBinding{0, KeyNameTable::kUndefined, holder->value, true, false};
    }
    uint8_t code = 0;
    CNInputBinding* const target = FindValue(value);
    // The target is the first action in line order with that value; a mouse target becomes a
    // keyboard binding.
    if (target != nullptr && KeyNameTable::FindCode(keyName, code)) {
        target->code = code;
        target->keyName = keyName;
        target->mouse = false;
    }
}

const CNInputBinding* CNActionBindings::FindAction(const std::string& name) const {
    const auto found = actions_.find(name);
    return found != actions_.end() ? &found->second : nullptr;
}

// Bindings are searched in line order, so the first one found is the same
// on every run.
CNInputBinding* CNActionBindings::FindKeyBinding(const std::string& keyName) {
    for (const std::string& name : actionNames_) {
        CNInputBinding& binding = actions_.at(name);
        if (!binding.mouse && binding.keyName == keyName) {
            return &binding;
        }
    }
    return nullptr;
}

CNInputBinding* CNActionBindings::FindValue(const std::string& value) {
    for (const std::string& name : actionNames_) {
        CNInputBinding& binding = actions_.at(name);
        if (binding.value == value) {
            return &binding;
        }
    }
    return nullptr;
}
