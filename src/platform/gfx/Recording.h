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

// What a recording device did, kept by the test that reads it. Calls read
// like "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)" or "DrawPrimitiveUP(TRIANGLESTRIP, 2)".
struct Recording {
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    // What the device reports, and the display modes its adapter lists.
    D3DCAPS9 caps = DefaultCaps();
    std::vector<D3DDISPLAYMODE> modes;

    static D3DCAPS9 DefaultCaps();
};

}  // namespace plat::gfx
