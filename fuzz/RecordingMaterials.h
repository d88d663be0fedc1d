#pragma once

// The material manager over a recording device published as the
// renderer's, with the engine's own effects and error texture and the game
// textures given in the scratch game folder: what a loader that makes
// materials needs, textures decoded, cached and counted against the load,
// without a renderer drawing what it makes.
#include <initializer_list>
#include <memory>
#include <string>

#include "Render/PMaterialManager.h"
#include "Render/RenderDevice.h"
#include "ScratchFolder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"

class RecordingMaterials {
public:
    explicit RecordingMaterials(std::initializer_list<const char*> textures) {
        for (const char* file : {"data/effects/error.fx", "data/effects/simple.fx", "data/textures/error.tga"}) {
            fuzzscratch::CopyGameFile(file);
        }
        for (const char* texture : textures) {
            fuzzscratch::CopyGameFile(std::string("data/textures/") + texture);
        }
        d3d_.reset(plat::gfx::CreateRecordingDirect3D(&recording_));
        plat::gfx::D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = plat::gfx::D3DFMT_A8R8G8B8;
        params.SwapEffect = plat::gfx::D3DSWAPEFFECT_DISCARD;
        params.Windowed = plat::gfx::TRUE;
        plat::gfx::Device* device = nullptr;
        if (d3d_ == nullptr || plat::Failed(d3d_->CreateDevice(0, plat::gfx::D3DDEVTYPE_HAL, nullptr, 0, &params,
                                                               &device))) {
            __builtin_trap();
        }
        device_.reset(device);
        SetRenderDevice(device);
        materials_ = std::make_unique<CPMaterialManager>();
    }

private:
    plat::gfx::Recording recording_;
    plat::gfx::Owned<plat::gfx::Direct3D> d3d_;
    plat::gfx::Owned<plat::gfx::Device> device_;
    std::unique_ptr<CPMaterialManager> materials_;
};
