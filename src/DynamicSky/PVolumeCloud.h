#pragma once

#include "DynamicSky/VertexObject.h"

// The texture and effect meant for drawing the clouds; nothing draws them.
class CPVolumeCloud : public CPVertexObject {
public:
    CPVolumeCloud();
    ~CPVolumeCloud() override = default;
};
