// Reading a save slot from arbitrary bytes: no crash and no read past the
// end; a slot that reads writes back to the very bytes it was read from,
// unless a name was cut, and what it writes reads back the same.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "scriptapi/SaveSlot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const std::optional<SaveSlot> slot = SaveSlot::Read(data, size, why);
    if (!slot) {
        return 0;
    }
    const std::vector<uint8_t> written = slot->Bytes();
    const bool cut = written.size() < size;
    if (written.size() > size || (!cut && std::memcmp(written.data(), data, size) != 0)) {
        __builtin_trap();
    }
    const std::optional<SaveSlot> again = SaveSlot::Read(written.data(), written.size(), why);
    if (!again || again->Bytes() != written) {
        __builtin_trap();
    }
    return 0;
}
