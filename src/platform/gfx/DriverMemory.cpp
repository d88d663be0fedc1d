#include "platform/gfx/DriverMemory.h"

#include <malloc.h>

namespace plat::gfx {

void KeepDriverMemory() {
    constexpr int kMapThreshold = 32 << 20;
    constexpr int kTrimThreshold = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace plat::gfx
