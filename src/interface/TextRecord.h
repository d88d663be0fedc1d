#pragma once

#include <string>

#include "core/PRefPtr.h"
#include "scene/PGameObject.h"

// A line of text of an interface: the game object whose render object holds
// its glyph quads, its font and its position in screen pixels.
struct TextRecord {
    CPRefPtr<CPGameObject> object;
    std::string font;
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
};
