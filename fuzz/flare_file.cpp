// Reading a lens flare description from arbitrary bytes: no crash, no hang,
// and never more elements than lines.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "interface/FlareFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    const size_t lines = static_cast<size_t>(std::count(data, data + length, '\n')) +
                         static_cast<size_t>(std::count(data, data + length, '\0')) + 1;
    if (ReadFlareFile(data, length, 1024, 768).size() > lines) {
        __builtin_trap();
    }
    return 0;
}
