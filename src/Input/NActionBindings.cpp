#include "Input/NActionBindings.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "Input/KeyNameTable.h"
#include "core/PLog.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"
#include "platform/input/InputTypes.h"

namespace {

constexpr int kFieldCount = 4;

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
    return button >= 0.0 && button < kMouseButtons && std::trunc(button) == button
               ? std::optional<uint8_t>(static_cast<uint8_t>(button))
               : std::nullopt;
}

bool MakesComment(char last, char next) {
    return (last == '/' && (next == '/' || next == '*')) || (last == '*' && next == '/');
}

// A field as the reader gets it back: ";" and '"' go in quotes, and a quote
// stands between the characters of "//", "/*" and "*/", which would make the
// line a comment. Blank edges are quoted so a field of one space stays.
std::string Field(const std::string& text) {
    std::string out;
    bool quoted = !text.empty() && (IsBlankChar(text.front()) || IsBlankChar(text.back()));
    if (quoted) {
        out += '"';
    }
    for (const char c : text) {
        const bool special = c == ';' || c == '"';
        if ((!out.empty() && MakesComment(out.back(), c)) || (special && !quoted)) {
            out += '"';
            quoted = !quoted;
        }
        out += c;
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

void CNActionBindings::Read(const void* data, int32_t size) {
    keySlots_.fill(CNInputBinding());
    actions_.clear();
    actionNames_.clear();
    CPSectionReader reader(data, size);
    std::string line;
    while (reader.ReadLine(line)) {
        ReadLine(line);
    }
}

void CNActionBindings::ReadLine(const std::string& line) {
    CPTokenizer tokenizer(line, ";", true);
    std::string fields[kFieldCount];
    for (std::string& field : fields) {
        tokenizer.NextToken(field);
    }
    const std::string& name = fields[0];
    const std::string& value = fields[1];
    const std::string& key = fields[2];
    if (fields[3] == "true") {
        const std::optional<uint8_t> button = ButtonCode(key);
        if (!button) {
            LogMessage(GetLogStream(), 0,
                       "Key bindings: action \"%s\" names no mouse button (\"%s\") of the mouse's 0 to %d; the line "
                       "is left out",
                       ClipForLog(name).c_str(), ClipForLog(key).c_str(), static_cast<int>(kMouseButtons) - 1);
            return;
        }
        actions_[name] = CNInputBinding{*button, key, value, true, true};
    } else {
        uint8_t code = 0;
        if (!KeyNameTable::FindCode(key, code)) {
            LogMessage(GetLogStream(), 0, "Key bindings: action \"%s\" names no key (\"%s\"); the line is left out",
                       ClipForLog(name).c_str(), ClipForLog(key).c_str());
            return;
        }
        keySlots_[code] = CNInputBinding{code, key, name, true, false};
        actions_[name] = CNInputBinding{code, key, value, true, false};
    }
    actionNames_.push_back(name);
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
    if (CNInputBinding* const holder = FindKeyBinding(keyName)) {
        *holder = CNInputBinding{0, KeyNameTable::kUndefined, holder->value, true, false};
    }
    uint8_t code = 0;
    CNInputBinding* const target = FindValue(value);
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
