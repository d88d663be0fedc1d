#pragma once

namespace plat {

// Starts the program again, once, with the C library's allocator handing
// out memory in large pages (the "glibc.malloc.hugetlb" tunable, which is
// read only when a program starts). The software renderer, the sound
// library and the texture loads take tens of megabytes of fresh memory
// before the first menu frame, and faulting it in a small page at a time
// was a third of the start-up. Returns, changing nothing, when the
// tunable is already named (by the user or by the restart), when the
// program runs with raised privileges (the loader would drop it), or when
// the program cannot be started again. Call first thing in main, with
// main's own argv.
void RestartWithLargePages(char** argv);

}  // namespace plat
