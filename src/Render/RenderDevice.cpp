/*
 * Holds the single device pointer that GetRenderDevice hands out.
 */
#include "Render/RenderDevice.h"

namespace {
plat::gfx::Device* g_Device = nullptr;
}

plat::gfx::Device* GetRenderDevice() { return g_Device; }

void SetRenderDevice(plat::gfx::Device* device) { g_Device = device; }
