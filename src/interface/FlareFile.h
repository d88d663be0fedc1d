#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One element of a lens flare: a textured quad laid along the line from the
// source through the screen centre. Sizes and texture places are in screen
// pixels already, scaled from the file's texture pixels for the screen.
struct FlareElement {
    std::string Name;
    // Fiftieths along the flare line: 0 at the source, 50 at the screen
    // centre, 100 at the source's mirror point.
    int32_t Offset = 0;
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
    uint32_t Colour = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Half the quad's size, set when the flare builds its windows.
    int32_t HalfWidth = 0;
    int32_t HalfHeight = 0;
    int32_t U = 0;
    int32_t V = 0;
};

// A flare description: one element a line, nine TAB-separated fields (name,
// offset, scale x, scale y, ARGB colour in decimal, cell width, height,
// left and top in texture pixels). Quotes are plain characters; a missing
// field reads as empty text or 0, and the colour is taken modulo 2^32 so
// its unsigned form reads.
std::vector<FlareElement> ReadFlareFile(const uint8_t* data, int32_t size, int32_t screenWidth,
                                        int32_t screenHeight);
