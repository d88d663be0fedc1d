#pragma once

#include "platform/gfxx/Math.h"
#include "scene/BoundingBox.h"

// Puts back the scene's shadow projection, which loading a level sets, when
// the test that made it goes.
class KeptShadowMatrix {
public:
    KeptShadowMatrix() = default;
    ~KeptShadowMatrix() { ShadowMatrix = saved_; }
    KeptShadowMatrix(const KeptShadowMatrix&) = delete;
    KeptShadowMatrix& operator=(const KeptShadowMatrix&) = delete;

private:
    plat::gfxx::D3DXMATRIX saved_ = ShadowMatrix;
};
