#include "Input/KeyNameTable.h"

#include <array>

namespace {

// Entries 0x00 to 0xD3; null stands for "undefined key".
constexpr std::array<const char*, KeyNameTable::kEntryCount> kNames = {
    nullptr, "Esc", "1", "2",  // 0x00
    "3", "4", "5", "6",  // 0x04
    "7", "8", "9", "0",  // 0x08
    "-", "=", "Backspace", "Tab",  // 0x0C
    "Q", "W", "E", "R",  // 0x10
    "T", "Y", "U", "I",  // 0x14
    "O", "P", "[", "]",  // 0x18
    "Enter", "LCtrl", "A", "S",  // 0x1C
    "D", "F", "G", "H",  // 0x20
    "J", "K", "L", ";",  // 0x24
    "'", "`", "LShift", "\\",  // 0x28
    "Z", "X", "C", "V",  // 0x2C
    "B", "N", "M", ",",  // 0x30
    ".", "/", "RShift", "*",  // 0x34
    "LAlt", "Space", "CapsLock", "F1",  // 0x38
    "F2", "F3", "F4", "F5",  // 0x3C
    "F6", "F7", "F8", "F9",  // 0x40
    "F10", "NumLock", "ScrollLock", "NumPad 7",  // 0x44
    "NumPad 8", "NumPad 9", "NumPad -", "NumPad 4",  // 0x48
    "NumPad 5", "NumPad 6", "NumPad +", "NumPad 1",  // 0x4C
    "NumPad 2", "NumPad 3", "NumPad 0", "NumPad .",  // 0x50
    nullptr, nullptr, nullptr, "F11",  // 0x54
    "F12", nullptr, nullptr, nullptr,  // 0x58
    nullptr, nullptr, nullptr, nullptr,  // 0x5C
    nullptr, nullptr, nullptr, nullptr,  // 0x60
    "F13", "F14", "F15", nullptr,  // 0x64
    nullptr, nullptr, nullptr, nullptr,  // 0x68
    nullptr, nullptr, nullptr, nullptr,  // 0x6C
    "Kana", nullptr, nullptr, nullptr,  // 0x70
    nullptr, nullptr, nullptr, nullptr,  // 0x74
    nullptr, "Convert", nullptr, "NoConvert",  // 0x78
    nullptr, "Yen", nullptr, nullptr,  // 0x7C
    nullptr, nullptr, nullptr, nullptr,  // 0x80
    nullptr, nullptr, nullptr, nullptr,  // 0x84
    nullptr, nullptr, nullptr, nullptr,  // 0x88
    nullptr, "Numpad =", nullptr, nullptr,  // 0x8C
    "CircumFlex", "@", ":", "_",  // 0x90
    "Kanji", "Stop", "Ax", "Unlabeled",  // 0x94
    nullptr, nullptr, nullptr, nullptr,  // 0x98
    "NumPad Enter", "RCtrl", nullptr, nullptr,  // 0x9C
    nullptr, nullptr, nullptr, nullptr,  // 0xA0
    nullptr, nullptr, nullptr, nullptr,  // 0xA4
    nullptr, nullptr, nullptr, nullptr,  // 0xA8
    nullptr, nullptr, nullptr, nullptr,  // 0xAC
    nullptr, nullptr, nullptr, "Numpad ,",  // 0xB0
    nullptr, "Numpad /", nullptr, "SysRq",  // 0xB4
    "RAlt", nullptr, nullptr, nullptr,  // 0xB8
    nullptr, nullptr, nullptr, nullptr,  // 0xBC
    nullptr, nullptr, nullptr, nullptr,  // 0xC0
    nullptr, "Pause", nullptr, "Home",  // 0xC4
    "Up", "PgUp", nullptr, "Left",  // 0xC8
    nullptr, "Right", nullptr, "End",  // 0xCC
    "Down", "PgDn", "Ins", "Del",  // 0xD0
};

}  // namespace

const char* KeyNameTable::GetName(uint8_t code) {
    const char* const name = code < kEntryCount ? kNames[code] : nullptr;
    return name != nullptr ? name : kUndefined;
}

bool KeyNameTable::FindCode(const std::string& name, uint8_t& code) {
    for (int i = 0; i < kEntryCount; ++i) {
        if (name == GetName(static_cast<uint8_t>(i))) {
            code = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}
