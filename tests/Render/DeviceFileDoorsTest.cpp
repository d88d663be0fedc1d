// Textures and effects are made from files in one place each, where the
// texel ceiling and the load under way count them: a call that makes one
// anywhere else gets around the budgets and the sharing. The calls are read
// from what each object imports, so no line break, macro or pointer hides one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CallDoor.h"

namespace {

class DeviceFileDoorsTest : public ::testing::TestWithParam<CallDoor> {};

TEST_P(DeviceFileDoorsTest, OnlyTheDoorMakesThemFromFiles) {
    EXPECT_EQ(WaysAroundTheDoor(GetParam()), std::vector<std::string>());
}

const char* const kTextureDoor = "the texture, shared by its lookup key and counted by the load";

INSTANTIATE_TEST_SUITE_P(
    Doors, DeviceFileDoorsTest,
    ::testing::Values(
        CallDoor{"TexturesFromPictureFiles",
                 {"plat::gfxx::D3DXCreateTextureFromFileInMemory*",
                  "plat::gfxx::D3DXCreateCubeTextureFromFileInMemory*", "plat::gfxx::DecodePictureInMemory*",
                  "plat::gfxx::CreateTextureFromPicture*", "plat::gfxx::CreateCubeTextureFromPicture*"},
                 {{"src/Render/PTexture.cpp", 3, kTextureDoor}}},
        // The layer's own way from a picture file to pixels, and SDL's.
        CallDoor{"PicturesDecoded",
                 {"plat::gfxx::DecodeImage*", "plat::gfxx::DescribeImage*", "SDL_LoadBMP_RW", "png_create_read_struct*",
                  "png_image_begin_read*", "jpeg_CreateDecompress"},
                 {{"src/platform/gfxx/TextureFromMemory.cpp", kAllOfTheObject,
                   "the texture made from a picture file in memory"},
                  {"src/platform/gfxx/PngDecoder.cpp", kAllOfTheObject, "the PNG reader under the picture decoder"},
                  {"src/platform/gfxx/JpegDecoder.cpp", kAllOfTheObject, "the JPEG reader under the picture decoder"}}},
        CallDoor{"EffectsFromEffectFiles",
                 {"plat::gfxx::D3DXCreateEffect"},
                 {{"src/Render/DeviceFiles.cpp", 1, "the effect, cached by its file's key and options"}}}),
    CallDoorName);

}  // namespace
