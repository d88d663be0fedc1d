#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/PlatError.h"

// One key binding as "Actions.cfg" keeps it: the key or mouse-button code,
// the key's name, the value sent to scripts, and whether the code is a
// mouse button.
struct ActionBinding {
    uint8_t code = 0;
    std::string keyName;
    std::string value;
    uint8_t mouse = 0;
};

using ActionBindings = std::unordered_map<std::string, ActionBinding>;

// Writes one "name;value;key;true|false" line per action name, in order,
// unscrambled; a mouse binding names its button by code. A name without a
// binding gets an empty one, which the table keeps.
plat::HRESULT WriteActionsFile(const std::string& path, const std::vector<std::string>& names,
                               ActionBindings& bindings);
