// Reading a save slot's medals file from arbitrary bytes: no crash and no
// read past the end; a whole file writes back to the very bytes it was read
// from, and what a damaged file leaves writes medals that read whole and
// find the same tables.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Check.h"
#include "RefusalSweep.h"
#include "scriptapi/SlotMedals.h"

namespace {

void ReadMedals(const uint8_t* data, size_t size) {
    std::string why;
    const SlotMedals medals = SlotMedals::Read(data, size, why);
    const std::vector<uint8_t> written = medals.Bytes();
    Check(!why.empty() || (written.size() == size && (size == 0 || std::memcmp(written.data(), data, size) == 0)));
    std::string again;
    const SlotMedals reread = SlotMedals::Read(written.data(), written.size(), again);
    Check(reread.Bytes() == written && again.empty());
    // The first table's key, as a keyed file holds it.
    uint64_t key = 0;
    if (size >= 12) {
        std::memcpy(&key, data + 4, sizeof(key));
    }
    Check(reread.Of(key) == medals.Of(key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzrefusal::Sweep(data, size, [data, size] {
        ReadMedals(data, size);
        return true;
    });
    return 0;
}
