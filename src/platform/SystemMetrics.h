#pragma once

namespace plat::win {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The frame a window manager draws round a window's client area, in pixels.
struct WindowBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The primary screen less the panels the window manager keeps on it: the
// area windows are placed in. 0 x 0 while there is no video to ask (before
// the window's start, or in a process without one).
ScreenSize GetUsableScreenSize();

// The largest client area a window with these borders shows whole within
// the usable area: a larger one has its title bar or its bottom rows pushed
// off the screen. Never below 0.
ScreenSize LargestClientSize(const ScreenSize& usable, const WindowBorders& borders);

}  // namespace plat::win
