#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Input/NInputBinding.h"

// The bindings of "Actions.cfg", kept twice: by scan code, so a key edge
// finds its action at once, and by action name, in the file's line order,
// for the scripts and the file's writer.
//
// A line holds four fields split at ";": action name, value, key and mouse
// flag. A field in double quotes may hold ";" (two quotes inside give one).
class CNActionBindings {
public:
    static constexpr size_t kBucketCount = 100;

    CNActionBindings();

    // Rebuilds every binding from the file's text. A key line whose key is no
    // key name, or a mouse line whose button is no number, is logged and left
    // out, so it is not written back either.
    void Read(const void* data, int32_t size);
    // The file's text: one "name;value;key;mouse\r\n" line per action name,
    // fields quoted where the reader needs it to get them back unchanged.
    std::string Write() const;

    // Moves the key named keyName from the key binding holding it (which
    // becomes "undefined key") to the action whose value is value. The key
    // slots keep sending the old actions until the file is read again.
    void SetAction(const std::string& value, const std::string& keyName);

    const CNInputBinding& GetKeySlot(uint8_t code) const { return keySlots_[code]; }
    // Null for a name no line gave.
    const CNInputBinding* FindAction(const std::string& name) const;
    // Every accepted line's name in file order, repeats included.
    const std::vector<std::string>& GetActionNames() const { return actionNames_; }

private:
    void ReadLine(const std::string& line);
    CNInputBinding* FindKeyBinding(const std::string& keyName);
    CNInputBinding* FindValue(const std::string& value);

    std::array<CNInputBinding, 256> keySlots_;
    std::unordered_map<std::string, CNInputBinding> actions_;
    std::vector<std::string> actionNames_;
};
