#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Render/PMaterialManager.h"
#include "RenderFixture.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace rendertest {

// A game folder with the engine's own error.fx, simple.fx and error.tga, the
// renderer's device and the material manager with its two managers.
class MaterialsFixture : public RenderFixture {
protected:
    void OpenMaterials(bool recording) {
        for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        OpenDevice(recording);
        materials_ = std::make_unique<CPMaterialManager>();
    }

    void TearDown() override {
        CollectGarbage();
        materials_.reset();
        RenderFixture::TearDown();
    }

    static void WriteEffect(const std::string& name, const std::string& text) {
        WriteBytes("data/effects/" + name, Bytes(text));
    }

    CPEffectManager& Effects() { return materials_->GetEffects(); }
    CPTextureManager& Textures() { return materials_->GetTextures(); }

    ScratchFolder folder_;
    std::unique_ptr<CPMaterialManager> materials_;
};

// A fixed-function effect declaring the given parameters.
inline std::string EffectText(const std::string& parameters) {
    return parameters + "\ntechnique T { pass P { Lighting = false; } }\n";
}

}  // namespace rendertest
