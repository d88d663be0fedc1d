#pragma once

namespace plat::win {

// The indices of GetSystemMetrics that the game asks for: the width and
// the height of the primary screen in pixels.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// The metric of that index; 0 for an index not listed above, and while
// there is no video to ask (before the window's start, or in a process
// without one).
int GetSystemMetrics(int index);

}  // namespace plat::win
