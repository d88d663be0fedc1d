#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxRenderable.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "platform/Window.h"
#include "platform/gfx/Recording.h"
#include "PixelReference.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace rendertest {

// A renderer brought up on a 64 x 64 screen, over a recording or on OpenGL
// in a window, with the engine's own effects and error texture.
class RendererFixture : public ::testing::Test {
protected:
    static constexpr int kScreen = 64;

    // The screen is kScreen wide and the given height tall.
    void Start(bool recording, int height = kScreen) {
        for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        g_Settings.screenWidth = kScreen;
        g_Settings.screenHeight = height;
        materials_ = std::make_unique<CPMaterialManager>();
        CPRender::Direct3DFactory factory;
        if (recording) {
            factory = [this] { return plat::gfx::CreateRecordingDirect3D(&recording_); };
        } else {
            window_ = plat::win::Window::Create("render test", kScreen, height, true);
            ASSERT_NE(window_, nullptr);
            kernel_.SetMainWindow(window_.get(), nullptr);
        }
        render_ = new CPRender(factory);
        ASSERT_TRUE(render_->Begin());
    }

    void TearDown() override {
        render_ = nullptr;
        CollectGarbage();
        materials_.reset();
        CollectGarbage();
        ResetSettings();
        FrameCounter = 0;
    }

    // A visible box object of the material, submitted for this frame.
    CPRefPtr<CPGameObject> Box(const CPRefPtr<CPMaterial>& material, const plat::gfxx::D3DXVECTOR3& centre,
                               float half = 0.5f) {
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "box"));
        object->SetRenderable(new boxes::BoxRenderable(material, centre, half));
        return object;
    }

    void Submit(const CPRefPtr<CPGameObject>& object) { render_->GetRenderBlock()->DrawObject(object); }

    // One pass's frame, counted as the timer would.
    void Frame() {
        ++FrameCounter;
        render_->Update();
    }

    CPRefPtr<CPMaterial> Material(int32_t layer, const std::vector<std::string>& textures = {}) {
        return materials_->GetMaterial(layer, "simple.fx", textures);
    }

    // The screen as 32-bit ARGB pixels, row by row.
    std::vector<uint32_t> Pixels() { return ReadBackPixels(*render_->GetDevice(), kScreen); }

    // The colour (RGB) of the pixel the camera puts a world point on.
    static uint32_t PixelAt(const std::vector<uint32_t>& pixels, const CPPerspectiveCamera& camera,
                            const plat::gfxx::D3DXVECTOR3& point) {
        plat::gfxx::D3DXVECTOR3 projected;
        plat::gfxx::D3DXVec3TransformCoord(&projected, &point, &camera.GetViewProjection());
        const int x = static_cast<int>((projected.x + 1.0f) * 0.5f * kScreen);
        const int y = static_cast<int>((1.0f - projected.y) * 0.5f * kScreen);
        return pixels[y * kScreen + x] & 0xFFFFFF;
    }

    ScratchFolder folder_;
    plat::gfx::Recording recording_;
    CPKernel kernel_;
    std::unique_ptr<plat::win::Window> window_;
    std::unique_ptr<CPMaterialManager> materials_;
    CPRefPtr<CPRender> render_;
};

}  // namespace rendertest
