/*
 * Asks SDL for display 0's usable bounds, giving 0 x 0 when video is not started or the query
 * fails, and subtracts a window's borders from a size, clamping each side at 0.
 */
#include "platform/SystemMetrics.h"

#include <SDL.h>

#include <algorithm>

namespace plat::win {

ScreenSize GetUsableScreenSize() {
    SDL_Rect usable;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return {};
    }
    return {usable.w, usable.h};
}

ScreenSize LargestClientSize(const ScreenSize& usable, const WindowBorders& borders) {
    return {std::max(0, usable.width - borders.left - borders.right),
            std::max(0, usable.height - borders.top - borders.bottom)};
}

}  // namespace plat::win
