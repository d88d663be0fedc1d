#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfxx/Math.h"

// How the sky hands its lighting to the renderer and the level. Colours are
// given on a 0..255 scale unless said otherwise.

// The renderer's ambient colour, opaque, each component truncated to a byte.
void SetAmbientColour(float red, float green, float blue);
// The renderer's fog colour (kept for after a reset) and the device's.
void SetFogColour(float red, float green, float blue);
// The sun: `light`, a directional light record, takes the normalised
// direction and the colour (0..1 each, rounded to bytes, stored as
// byte / 256) as both its diffuse and specular colours; it is then listed
// with the renderer and the listed lights are put on the device. A zero
// direction keeps the one the record had.
void SetSunLight(plat::gfx::D3DLIGHT9& light, const plat::gfxx::D3DXVECTOR3& direction,
                 const plat::gfxx::D3DXVECTOR4& colour);
// Depth only, to 1, over the whole target.
void ClearDepthBuffer();

// A colour component as a byte: 0..255, truncated; what is not a number is 0.
uint8_t ColourByte(float value);
