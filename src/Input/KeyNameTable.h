#pragma once

#include <cstdint>
#include <string>

// The names of the keys by scan code, as "Actions.cfg", the key-assignment
// report and the binding lists show them. Codes without a name of their own
// read "undefined key".
class KeyNameTable {
public:
    // Codes 0x00 to 0xD3 have entries; the rest read "undefined key".
    static constexpr int kEntryCount = 0xD4;
    static constexpr const char* kUndefined = "undefined key";

    static const char* GetName(uint8_t code);
    // The first entry from code 0 upward whose text equals name exactly, so
    // "undefined key" finds 0; false when no entry does.
    static bool FindCode(const std::string& name, uint8_t& code);
};
