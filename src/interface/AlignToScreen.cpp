/*
 * Moves a position laid out for 1024 x 768 to the configured screen. It looks the anchor name up
 * in a table and shifts each axis on its own.
 */
#include "interface/AlignToScreen.h"

#include "core/Settings.h"

namespace {

enum class Place { Keep, Centre, FarEdge };

struct Anchor {
    const char* name;
    Place horizontal;
    Place vertical;
};

constexpr Anchor kAnchors[] = {
    {"lu", Place::Keep, Place::Keep},        {"ld", Place::Keep, Place::FarEdge},
    {"ru", Place::FarEdge, Place::Keep},     {"rd", Place::FarEdge, Place::FarEdge},
    {"cu", Place::Centre, Place::Keep},      {"cd", Place::Centre, Place::FarEdge},
    {"center", Place::Centre, Place::Centre},
};

float Move(float value, Place place, float design, float screen) {
    switch (place) {
        case Place::Centre:
            // This keeps the offset from the middle. x = 512 on a 1280-wide screen gives 512 - 512
            // + 640 = 640.
            return value - design * 0.5f + screen * 0.5f;
        case Place::FarEdge:
            // This keeps the distance from the right or bottom edge. x = 1000 on a 1280-wide
            // screen gives 1000 - 1024 + 1280 = 1256.
            return value - design + screen;
        case Place::Keep:
            break;
    }
    return value;
}

}  // namespace

void AlignToScreen(float& x, float& y, const std::string& anchor) {
    for (const Anchor& entry : kAnchors) {
        if (anchor == entry.name) {
            x = Move(x, entry.horizontal, 1024.0f, static_cast<float>(g_Settings.screenWidth));
            y = Move(y, entry.vertical, 768.0f, static_cast<float>(g_Settings.screenHeight));
            // The first matching anchor wins. With no match, x and y are left unchanged.
            return;
        }
    }
}
