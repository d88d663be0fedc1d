// Reading a save slot from arbitrary bytes: no crash and no read past the
// end; a slot that reads writes back to the very bytes it was read from,
// unless a name was cut, and what it writes reads back the same.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Check.h"
#include "RefusalSweep.h"
#include "scriptapi/SaveSlot.h"

namespace {

// Whether the slot reads.
bool ReadSlot(const uint8_t* data, size_t size) {
    std::string why;
    const std::optional<SaveSlot> slot = SaveSlot::Read(data, size, why);
    if (!slot) {
        return false;
    }
    const std::vector<uint8_t> written = slot->Bytes();
    const bool cut = written.size() < size;
    Check(written.size() <= size && (cut || std::memcmp(written.data(), data, size) == 0));
    const std::optional<SaveSlot> again = SaveSlot::Read(written.data(), written.size(), why);
    Check(again && again->Bytes() == written);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzrefusal::Sweep(data, size, [data, size] { return ReadSlot(data, size); });
    return 0;
}
