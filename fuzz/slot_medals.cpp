// Reading a save slot's medals file from arbitrary bytes: no crash and no
// read past the end; whole medals write back to the very bytes they were
// read from, and what a damaged file leaves is medals that read whole.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scriptapi/SaveSlot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const SaveSlot::MedalTable medals = SaveSlot::ReadMedals(data, size, why);
    const std::vector<uint8_t> written = SaveSlot::MedalBytes(medals);
    if (why.empty() && (written.size() != size || std::memcmp(written.data(), data, size) != 0)) {
        __builtin_trap();
    }
    std::string again;
    if (SaveSlot::ReadMedals(written.data(), written.size(), again) != medals || !again.empty()) {
        __builtin_trap();
    }
    return 0;
}
