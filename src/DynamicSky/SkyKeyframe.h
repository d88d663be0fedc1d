#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfxx/Math.h"

// One keyframe of the sky's day cycle; the same record holds the per-second
// rates towards the next keyframe and the values in use. Colours are red,
// green and blue on a 0..255 scale; angles are radians.
struct SkyKeyframe {
    std::vector<plat::gfxx::D3DXVECTOR3> bands;  // horizon band first
    float duration = 0.0f;
    float rotation = 0.0f;
    float domeAlpha = 0.0f;
    std::vector<float> orbitAngles;  // one per sky body
    std::vector<float> bodySizes;
    std::vector<int32_t> bodyEffects;
    std::vector<int32_t> textureSteps;
    plat::gfxx::D3DXVECTOR3 ambient;
    plat::gfxx::D3DXVECTOR3 sun;
    plat::gfxx::D3DXVECTOR3 extraColours[2];  // read and carried along only
    plat::gfxx::D3DXVECTOR3 fog;
    float values[3] = {};  // read and carried along only
    int32_t nightChannel = 0;
};
