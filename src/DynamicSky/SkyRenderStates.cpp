/*
 * Turns the sky's colours and sun into renderer and device state. Colours on a 0..255 scale are
 * packed by OpaqueColour into an opaque ARGB word, the sun's 0..1 colour goes through
 * LightComponent, and each setter skips a renderer or device that is absent.
 */
#include "DynamicSky/SkyRenderStates.h"

#include "Render/PRender.h"
#include "Render/RenderDevice.h"
#include "platform/gfx/Device.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

// Alpha is fixed at 0xFF, then the red, green and blue bytes from high to low; 255, 128, 0 packs
// to 0xFFFF8000.
uint32_t OpaqueColour(float red, float green, float blue) {
    return 0xFF000000u | static_cast<uint32_t>(ColourByte(red)) << 16 | static_cast<uint32_t>(ColourByte(green)) << 8 |
           ColourByte(blue);
}

// 0..1 to a byte, rounded; stored as byte / 256.
float LightComponent(float value) {
    // 0.5 gives 127.5 + 0.5 = 128, stored as 128 / 256 = 0.5; NaN fails the > 0 test and gives 0.
    const uint32_t byte = value >= 1.0f ? 255u : !(value > 0.0f) ? 0u : static_cast<uint32_t>(value * 255.0f + 0.5f);
    return static_cast<float>(byte) / 256.0f;
}

}  // namespace

uint8_t ColourByte(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

void SetAmbientColour(float red, float green, float blue) {
    if (CPRender* render = GetRender()) {
        render->SetAmbient(OpaqueColour(red, green, blue), red / 255.0f, green / 255.0f, blue / 255.0f);
    }
}

void SetFogColour(float red, float green, float blue) {
    const uint32_t colour = OpaqueColour(red, green, blue);
    if (CPRender* render = GetRender()) {
        render->SetFogColor(colour);
    }
    if (Device* device = GetRenderDevice()) {
        device->SetRenderState(D3DRS_FOGCOLOR, colour);
    }
}

void SetSunLight(D3DLIGHT9& light, const D3DXVECTOR3& direction, const D3DXVECTOR4& colour) {
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    // A zero direction normalises to no positive length, so the record keeps the direction it had.
    if (D3DXVec3LengthSq(&unit) > 0.0f) {
        light.Direction = {unit.x, unit.y, unit.z};
    }
    const D3DCOLORVALUE value{LightComponent(colour.x), LightComponent(colour.y), LightComponent(colour.z), 0.0f};
    light.Diffuse = value;
    light.Specular = value;
    if (CPRender* render = GetRender()) {
        render->AddFrameLight(light);
        render->ApplyLights();
    }
}

void ClearDepthBuffer() {
    if (Device* device = GetRenderDevice()) {
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
}
