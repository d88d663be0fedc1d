#include "platform/gfx/DriverMemory.h"

#include <malloc.h>

#include "core/Budgets.h"
#include "platform/LargeBuffer.h"

namespace plat::gfx {
namespace {

constexpr size_t kMapThreshold = size_t{32} << 20;
constexpr size_t kTrimThreshold = size_t{64} << 20;
// Blocks that come from the heap and, given back together, stay there.
constexpr size_t kGrowingBlockBytes = kHugePageHeapBytes / 2;
static_assert(kGrowingBlockBytes < kMapThreshold);
static_assert(kHugePageHeapBytes < kTrimThreshold);

}  // namespace

void KeepDriverMemory() {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    LargeBuffer::GrowHeapInHugePages(kHugePageHeapBytes, kGrowingBlockBytes);
}

}  // namespace plat::gfx
