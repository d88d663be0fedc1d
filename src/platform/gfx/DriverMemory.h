#pragma once

namespace plat::gfx {

// A software driver allocates and frees blocks of megabytes every frame.
// With the C library's own thresholds, which only grow as it sees such
// blocks, the first frames of a process map, unmap and trim them again and
// again; fixed thresholds keep them in the heap from the first frame on.
// Called before a GL context is made.
void KeepDriverMemory();

}  // namespace plat::gfx
