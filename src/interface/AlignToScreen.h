#pragma once

#include <string>

// Moves a position laid out on the 1024 x 768 design screen to the
// configured screen by an anchor: "lu", "ld", "ru", "rd", "cu", "cd" or
// "center" (the first letter places horizontally: left, centre, right; the
// second vertically: up, down). Any other text leaves the position alone.
void AlignToScreen(float& x, float& y, const std::string& anchor);
