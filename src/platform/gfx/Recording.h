#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Backend.h"
#include "platform/gfx/DeviceState.h"

namespace plat::gfx {

// One draw as the recording device saw it, with every state in force.
struct RecordedDraw {
    DrawCall call;
    // The vertices of a draw from memory (the call's pointer is cleared).
    std::vector<uint8_t> vertices;
    DeviceState state;

    DWORD RenderState(D3DRENDERSTATETYPE state) const { return this->state.renderStates[state]; }
};

// One StretchRect: which surfaces, which rectangles.
struct RecordedCopy {
    const Surface* source;
    RECT sourceRect;
    const Surface* dest;
    RECT destRect;
    D3DTEXTUREFILTERTYPE filter;
};

// What a recording device did, kept by the test that reads it. Calls read
// like "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)" or "DrawPrimitiveUP(TRIANGLESTRIP, 2)".
struct Recording {
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    std::vector<RecordedCopy> copies;
    // What the device reports, and the display modes its adapter lists.
    D3DCAPS9 caps = DefaultCaps();
    std::vector<D3DDISPLAYMODE> modes;

    static D3DCAPS9 DefaultCaps();
};

}  // namespace plat::gfx
