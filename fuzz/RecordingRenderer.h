#pragma once

// The renderer as the game brings it up, over the recording device instead
// of OpenGL: a 64 x 64 screen, the material manager, and the engine's own
// effects and error texture in the scratch game folder. What the device
// records is forgotten after every input, so a long run stays small.
#include <memory>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "ScratchFolder.h"
#include "core/PKernel.h"
#include "core/PRefObject.h"
#include "core/Settings.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"

class RecordingRenderer {
public:
    RecordingRenderer() {
        for (const char* file : {"data/effects/error.fx", "data/effects/simple.fx", "data/textures/error.tga"}) {
            fuzzscratch::CopyGameFile(file);
        }
        const fuzzscratch::Inside scratch;
        g_Settings.screenWidth = 64;
        g_Settings.screenHeight = 64;
        materials_ = std::make_unique<CPMaterialManager>();
        render_ = new CPRender([this] { return plat::gfx::CreateRecordingDirect3D(&recording_); });
        if (!render_->Begin()) {
            __builtin_trap();
        }
        // What the start released (a picture the scratch folder lacks) is
        // collected, as the game's first pass would.
        CollectGarbage();
    }

    plat::gfx::Device& Device() const { return *render_->GetDevice(); }

    void ForgetRecording() {
        recording_.calls.clear();
        recording_.draws.clear();
        recording_.copies.clear();
    }

private:
    plat::gfx::Recording recording_;
    CPKernel kernel_;
    std::unique_ptr<CPMaterialManager> materials_;
    CPRefPtr<CPRender> render_;
};
