#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DynamicSky/SkyKeyframe.h"
#include "platform/gfxx/Math.h"

// One sky body as the sky file describes it.
struct SkyBodyDescription {
    plat::gfxx::D3DXVECTOR3 pole;
    float halfSize = 0.0f;
    float distance = 0.0f;
    float angleOffset = 0.0f;  // radians
    std::vector<std::string> textures;
};

// Everything a sky file ("skyscape%d.txt") says.
struct SkyDescription {
    float timeSpeed = 0.0f;
    int32_t firstKeyframe = 0;  // within the keyframes
    float radius = 0.0f;
    float verticalScale = 0.0f;
    int32_t segments = 0;
    plat::gfxx::D3DXVECTOR3 centre;
    std::string domeTexture;
    std::string domeEffect;
    int32_t bands = 0;
    std::string bodyEffects[2];
    std::string weatherFile;
    std::vector<SkyKeyframe> keyframes;
    std::vector<SkyBodyDescription> bodies;
    std::vector<std::string> cloudLayers;

    // Dome rings of one colour band.
    int32_t RingsPerBand() const { return segments / (4 * bands - 4); }
};

// Reads a sky file. A header the sky cannot be built from (fewer than two
// colour bands or four segments, a dome too large for its buffers, no
// keyframe, too many bodies) gives false with a log line naming `name`. A
// file that ends early keeps the keyframes, bodies and layers read whole
// before its end, also with a log line.
bool ReadSkyFile(const std::string& name, const void* data, int32_t size, SkyDescription& sky);
