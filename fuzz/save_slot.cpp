// Reading a save slot from arbitrary bytes: no crash and no read past the
// end; a slot that reads writes back to the very bytes it was read from.
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "scriptapi/SaveSlot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<SaveSlot> slot = SaveSlot::Read(data, size);
    if (!slot) {
        return 0;
    }
    const std::vector<uint8_t> written = slot->Bytes();
    if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0) {
        __builtin_trap();
    }
    return 0;
}
