// Reading a save slot's medals file from arbitrary bytes: no crash and no
// read past the end; medals that read write back to the very bytes they
// were read from.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "scriptapi/SaveSlot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const std::optional<SaveSlot::MedalTable> medals = SaveSlot::ReadMedals(data, size, why);
    if (!medals) {
        return 0;
    }
    const std::vector<uint8_t> written = SaveSlot::MedalBytes(*medals);
    if (written.size() != size || std::memcmp(written.data(), data, size) != 0) {
        __builtin_trap();
    }
    return 0;
}
