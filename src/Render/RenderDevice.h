#pragma once

namespace plat::gfx {
class Device;
}

// The renderer's device, published from its creation to its release; null
// otherwise. Resources that create device objects take it from here.
plat::gfx::Device* GetRenderDevice();
void SetRenderDevice(plat::gfx::Device* device);
