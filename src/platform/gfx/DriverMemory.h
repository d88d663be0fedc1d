#pragma once

namespace plat::gfx {

// A software driver allocates and frees blocks of megabytes every frame.
// With the C library's own thresholds, which only grow as it sees such
// blocks, the first frames of a process map, unmap and trim them again and
// again; fixed thresholds keep them in the heap from the first frame on.
// The heap's next kHugePageHeapBytes are then laid in huge pages: a start
// fills tens of megabytes of fresh heap (texture storage, compiled
// programs, what the game loads), and the kernel's fault on each small
// page of it costs more than the work that fills the page. Called before a
// GL context is made.
void KeepDriverMemory();

}  // namespace plat::gfx
