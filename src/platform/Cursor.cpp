#include "platform/Cursor.h"

#include <SDL.h>

namespace plat::win {
namespace {

// SDL draws the arrow itself; the handle only has to be non-null.
constexpr char kArrow = 0;

}  // namespace

HCURSOR LoadArrowCursor() { return &kArrow; }

void SetCursor(HCURSOR cursor) { SDL_ShowCursor(cursor != nullptr ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace plat::win
