#pragma once

namespace plat::win {

using HCURSOR = const void*;

// The system arrow, the cursor the window class names.
HCURSOR LoadArrowCursor();

// Shows the given cursor over the window; null hides it.
void SetCursor(HCURSOR cursor);

}  // namespace plat::win
