#include "platform/SystemMetrics.h"

#include <SDL.h>

namespace plat::win {

// The desktop's mode is the screen a window has to fit, as the window's
// own start checks it.
int GetSystemMetrics(int index) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || (index != SM_CXSCREEN && index != SM_CYSCREEN)) {
        return 0;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return 0;
    }
    return index == SM_CXSCREEN ? desktop.w : desktop.h;
}

}  // namespace plat::win
