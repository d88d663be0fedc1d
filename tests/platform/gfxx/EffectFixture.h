#pragma once

#include <string>

#include "platform/gfx/GfxFixture.h"
#include "platform/gfxx/Effect.h"
#include "platform/gfxx/EffectPool.h"

namespace gfxtest {

using plat::gfxx::D3DXCreateEffect;
using plat::gfxx::D3DXHANDLE;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR4;
using plat::gfxx::Effect;
using plat::gfxx::EffectPool;

// A device, and effects made from text on it.
class EffectFixture : public DeviceFixture {
protected:
    // Null when the text does not compile; `errors_` then says why.
    Owned<Effect> Make(const std::string& text, EffectPool* pool = nullptr) {
        Effect* effect = nullptr;
        errors_.clear();
        status_ = D3DXCreateEffect(device_.get(), text.data(), static_cast<uint32_t>(text.size()), 0, pool, &effect,
                                   &errors_, "test.fx");
        return Owned<Effect>(effect);
    }

    // Every pass of the current technique over a strip of vertices.
    template <class Vertex>
    void DrawPasses(Effect& effect, DWORD fvf, const std::vector<Vertex>& strip) {
        device_->SetFVF(fvf);
        uint32_t passes = 0;
        ASSERT_EQ(effect.Begin(&passes, 0), S_OK);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            ASSERT_EQ(effect.BeginPass(pass), S_OK);
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(strip.size()) - 2,
                                               strip.data(), sizeof(Vertex)),
                      S_OK);
            ASSERT_EQ(effect.EndPass(), S_OK);
        }
        ASSERT_EQ(effect.End(), S_OK);
    }

    HRESULT status_ = S_OK;
    std::string errors_;
};

// The square from (-1, -1) to (1, 1) at z 0.5, u and v from 0 to 1.
inline std::vector<MeshVertex> UnitSquare(D3DCOLOR color) {
    std::vector<MeshVertex> strip = {Mesh(1, 1, 0.5f, color), Mesh(1, -1, 0.5f, color), Mesh(-1, 1, 0.5f, color),
                                     Mesh(-1, -1, 0.5f, color)};
    strip[0].u0 = 1.0f;
    strip[1].u0 = 1.0f;
    strip[1].v0 = 1.0f;
    strip[3].v0 = 1.0f;
    return strip;
}

// Squeezes the unit square into the right half of the target.
inline D3DXMATRIX RightHalf() {
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMATRIX both;
    plat::gfxx::D3DXMatrixScaling(&scale, 0.5f, 1.0f, 1.0f);
    plat::gfxx::D3DXMatrixTranslation(&move, 0.5f, 0.0f, 0.0f);
    plat::gfxx::D3DXMatrixMultiply(&both, &scale, &move);
    return both;
}

inline D3DMATRIX ToDevice(const D3DXMATRIX& matrix) {
    D3DMATRIX device;
    std::memcpy(&device.m[0][0], &matrix.m[0][0], sizeof(device.m));
    return device;
}

}  // namespace gfxtest
