#pragma once

#include <cstdint>
#include <string>

// One key binding. In a key slot the value is the action name the key
// sends; in the action map it is the second field of the action's line.
struct CNInputBinding {
    uint8_t code = 0;     // scan code, or the mouse button number
    std::string keyName;  // a key name, or the button number as decimal text
    std::string value;
    bool active = false;
    bool mouse = false;
};
