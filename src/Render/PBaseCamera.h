#pragma once

#include <cstdint>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"

// A camera whose view and projection are set from outside; the renderer
// takes a layer's fixed-function view and projection from its camera.
class CPBaseCamera : public CPRefObject {
public:
    CPBaseCamera();

    int32_t GetObjectSize() const override { return sizeof(CPBaseCamera); }
    const char* GetTypeName() const override { return "CPBaseCamera"; }

    void SetProjection(const plat::gfxx::D3DXMATRIX& projection) { projection_ = projection; }
    void SetView(const plat::gfxx::D3DXMATRIX& view) { view_ = view; }

    const plat::gfxx::D3DXMATRIX& GetView() const { return view_; }
    const plat::gfxx::D3DXMATRIX& GetProjection() const { return projection_; }
    const plat::gfxx::D3DXMATRIX& GetWideProjection() const { return wideProjection_; }
    const plat::gfxx::D3DXMATRIX& GetSecondView() const { return secondView_; }
    const plat::gfxx::D3DXMATRIX& GetSecondViewInverse() const { return secondViewInverse_; }

protected:
    plat::gfxx::D3DXMATRIX view_;
    plat::gfxx::D3DXMATRIX projection_;
    plat::gfxx::D3DXMATRIX wideProjection_;
    plat::gfxx::D3DXMATRIX secondView_;
    plat::gfxx::D3DXMATRIX secondViewInverse_;
};

// The camera of the screen layers: pixel units, origin at the top left, y
// downwards, depth 0..1, identity view.
CPRefPtr<CPBaseCamera> CreateScreenCamera(int32_t width, int32_t height);
