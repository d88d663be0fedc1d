#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Input/NInputBinding.h"

class SettingsLines;

// The bindings of "Actions.cfg", kept twice: by scan code, so a key edge
// finds its action at once, and by action name, in the file's line order,
// for the scripts and the file's writer.
//
// A line holds four fields split at ";": action name, value, key and mouse
// flag ("true" for the mouse, "false" or nothing for the keyboard). A field
// in double quotes may hold ";" (two quotes inside give one).
class CNActionBindings {
public:
    static constexpr size_t kBucketCount = 100;

    CNActionBindings();

    // Rebuilds every binding from the file's text, its lines read as the
    // settings' are (SettingsLines). A key line whose key is no key name, a
    // mouse line whose button is no number, or a line whose flag names no
    // device, is logged and left out, so it is not written back either. An
    // action given again on a later line is logged and keeps that line's
    // binding in the place of its first. What was damaged, empty when every
    // line was taken as written.
    std::string Read(const void* data, int32_t size);
    // The file's text: one "name;value;key;mouse\r\n" line per action name,
    // fields quoted where the reader needs it to get them back unchanged.
    std::string Write() const;

    // Gives every action of defaults that no line here gives its default
    // binding, logged: the key of an action a damaged line was meant for
    // stays where the game put it. A default key that an action here holds
    // stays with that action, and the default action then has no key.
    void KeepDefaults(const CNActionBindings& defaults);

    // Moves the key named keyName from the key binding holding it (which
    // becomes "undefined key") to the action whose value is value. The key
    // slots keep sending the old actions until the file is read again.
    void SetAction(const std::string& value, const std::string& keyName);

    const CNInputBinding& GetKeySlot(uint8_t code) const { return keySlots_[code]; }
    // Null for a name no line gave.
    const CNInputBinding* FindAction(const std::string& name) const;
    // Every action's name in the order of its first line.
    const std::vector<std::string>& GetActionNames() const { return actionNames_; }

private:
    bool ReadLine(const std::string& line, SettingsLines& lines);
    static std::optional<CNInputBinding> BindingOf(const std::string& name, const std::string& value,
                                                   const std::string& key, bool mouse);
    void Unbind(const std::string& name);
    void Add(const std::string& name, const CNInputBinding& binding);
    CNInputBinding* FindKeyBinding(const std::string& keyName);
    CNInputBinding* FindValue(const std::string& value);

    std::array<CNInputBinding, 256> keySlots_;
    std::unordered_map<std::string, CNInputBinding> actions_;
    std::vector<std::string> actionNames_;
};
