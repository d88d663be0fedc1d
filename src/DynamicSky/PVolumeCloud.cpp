/*
 * Loads the cloud texture and volume cloud effect when constructed.
 */
#include "DynamicSky/PVolumeCloud.h"

CPVolumeCloud::CPVolumeCloud() {
    LoadTexture("data\\textures\\cloud.tga");
    LoadEffect("data\\effects\\volume_cloud.fx");
}
