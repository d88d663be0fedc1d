#pragma once

#include <gtest/gtest.h>

#include "Render/BoxRenderable.h"
#include "Render/PRender.h"
#include "core/FrameValues.h"

namespace scene_test {

// A renderer without a device, only to hold the current camera, and the
// frame time; both are put back afterwards.
class CameraScene : public ::testing::Test {
protected:
    void TearDown() override {
        DeltaTime = savedDelta_;
        render_ = nullptr;
        CollectGarbage();
    }

    void LookFrom(const plat::gfxx::D3DXVECTOR3& eye, const plat::gfxx::D3DXVECTOR3& target) {
        render_->SetCurrentCamera(boxes::LookAt(eye, target));
    }

    CPRefPtr<CPRender> render_{new CPRender};

private:
    float savedDelta_ = DeltaTime;
};

}  // namespace scene_test
