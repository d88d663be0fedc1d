/*
 * Tests that load textures from picture files held in memory, on a device fixture opened two ways:
 * with Open(true) for RecordedTextureTest and with Open(false) for GlTextureTest. Each test builds
 * a tiny file with the picturefiles helpers and loads it through Load. It hands the returned
 * texture to an Owned wrapper only after the load succeeds, then checks the load's info, the
 * texture's format and levels, and texels read back through Level. PictureInfoTest uses no device:
 * it reads a header while an allocation watch looks on.
 */
#include <gtest/gtest.h>

#include "core/Budgets.h"
#include "platform/gfx/GfxFixture.h"
#include "platform/gfxx/PictureFiles.h"
#include "platform/gfxx/TextureFromMemory.h"
#include "support/AllocationWatch.h"
#include "support/LogCapture.h"

namespace gfxtest {
namespace {

using namespace plat::gfxx;
using picturefiles::Bytes;

class TextureFromMemoryTest : public DeviceFixture {
protected:
    // Width and height default to D3DX_DEFAULT, so the file's own size is used; D3DFMT_UNKNOWN
    // lets the file pick the format. info and texture are out parameters, and info may be null.
    HRESULT Load(const Bytes& file, UINT mipLevels, D3DXIMAGE_INFO* info, Texture** texture, UINT width = D3DX_DEFAULT,
                 UINT height = D3DX_DEFAULT) {
        return D3DXCreateTextureFromFileInMemoryEx(device_.get(), file.data(), static_cast<UINT>(file.size()), width,
                                                   height, mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                   0x80004, 0, info, nullptr, texture);
    }

    // A level's texels, top row first.
    static std::vector<uint32_t> Level(Texture& texture, UINT level) {
        // The level's size comes from its description, not from the picture, so a level of any
        // size can be read back.
        D3DSURFACE_DESC desc{};
        texture.GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.LockRect(level, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        std::vector<uint32_t> texels(desc.Width * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Each row is copied from its own Pitch offset, since Pitch may be wider than Width x
            // 4 bytes; the copy takes 4 bytes a texel, as the 32-bit formats loaded here store
            // them.
            std::memcpy(&texels[y * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        }
        texture.UnlockRect(level);
        return texels;
    }
};

class RecordedTextureTest : public TextureFromMemoryTest {
protected:
    void SetUp() override { Open(true); }
};

TEST_F(RecordedTextureTest, FullChainIsBoxFilteredAndInfoDescribesTheFile) {
    Texture* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // Tga(32, false, false) stores the bottom row first, so level 0 matching Picture() shows the
    // loader turned the rows top first.
    ASSERT_EQ(Load(picturefiles::Tga(32, false, false), D3DX_DEFAULT, &info, &texture), S_OK);
    Owned<Texture> owned(texture);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
    EXPECT_EQ(texture->Format(), D3DFMT_A8R8G8B8);
    // A 2 x 2 picture with the default level count gives a 2 x 2 and a 1 x 1 level, so exactly
    // two.
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(Level(*texture, 0), picturefiles::Picture());
    // The mean of red, green, blue and half-transparent white: alpha (3 x 255 + 128) / 4 = 223; each colour (2 x 255) /
    // 4 = 128.
    EXPECT_EQ(Level(*texture, 1), (std::vector<uint32_t>{0xDF808080u}));
}

TEST_F(RecordedTextureTest, ASizeAskedForTakesTheNearestTexels) {
    Texture* texture = nullptr;
    ASSERT_EQ(Load(picturefiles::Tga(32, false, false), 1, nullptr, &texture, 4, 2), S_OK);
    Owned<Texture> owned(texture);
    const std::vector<uint32_t> file = picturefiles::Picture();
    // Asking for 4 x 2 doubles each row's width: texel x takes file texel x / 2, so the top row
    // reads red, red, green, green.
    EXPECT_EQ(Level(*texture, 0), (std::vector<uint32_t>{file[0], file[0], file[1], file[1], file[2], file[2], file[3],
                                                         file[3]}));
}

TEST_F(RecordedTextureTest, OneLevelAndOpaqueFormatFromTheFile) {
    Texture* texture = nullptr;
    ASSERT_EQ(Load(picturefiles::Bmp(24, false), 1, nullptr, &texture), S_OK);
    Owned<Texture> owned(texture);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    // A 24-bit bitmap has no alpha, so the chosen format is the opaque X8R8G8B8 and not A8R8G8B8.
    EXPECT_EQ(texture->Format(), D3DFMT_X8R8G8B8);
}

TEST_F(RecordedTextureTest, UndecodableDataFailsWithInvalidData) {
    LogCapture log;
    const Bytes garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    Texture* texture = nullptr;
    EXPECT_EQ(Load(garbage, D3DX_DEFAULT, nullptr, &texture), D3DXERR_INVALIDDATA);
    // On failure the out pointer stays null, so the test has nothing to release.
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(log.Contains("Picture not decoded"));
    EXPECT_STREQ(plat::ErrorName(static_cast<uint32_t>(D3DXERR_INVALIDDATA)), "D3DXERR_INVALIDDATA");

    D3DXIMAGE_INFO info{};
    const Bytes png = picturefiles::Png();
    // Reading only the info of a valid PNG still succeeds after the failed load.
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), static_cast<UINT>(png.size()), &info), S_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(info.Width, 2u);
}

TEST_F(RecordedTextureTest, CubeTextureNeedsACubeFile) {
    const Bytes cube = picturefiles::DdsArgb(true);
    CubeTexture* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_.get(), cube.data(), static_cast<UINT>(cube.size()),
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, &info, nullptr, &texture),
              S_OK);
    Owned<CubeTexture> owned(texture);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 2u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, 0), S_OK);
    // Every face repeats the picture, so the first texel of the negative Z face is the top-left
    // red.
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xFFFF0000u);
    texture->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);

    LogCapture log;
    const Bytes flat = picturefiles::DdsArgb(false);
    CubeTexture* refused = nullptr;
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_.get(), flat.data(), static_cast<UINT>(flat.size()),
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &refused),
              D3DXERR_INVALIDDATA);
    // A DDS without cube faces is refused by the cube loader, and the out pointer stays null.
    EXPECT_EQ(refused, nullptr);
}

// A run-length bitmap of the largest size that ends at once is a valid
// picture; what it says of itself is read without a texel reserved.
TEST(PictureInfoTest, ALargestRunLengthBitmapIsDescribedFromItsHeader) {
    // The bits 0, 1 are the run-length escape that ends the picture, so the file ends at once;
    // only the header's size is then raised to the largest side.
    const Bytes file = picturefiles::WithBmpSize(picturefiles::BmpOf({40, 8, 1, {}, {0xFF0000FF}}, {0, 1}),
                                                 kMostTextureSidePixels, kMostTextureSidePixels);
    D3DXIMAGE_INFO info{};
    const AllocationWatch watch;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info), S_OK);
    // The largest allocation the watch saw stays under 1 MiB, far below the side x side texels
    // that this size would need.
    EXPECT_LT(watch.Largest(), size_t{1} << 20);
    EXPECT_EQ(info.Width, kMostTextureSidePixels);
    EXPECT_EQ(info.Height, kMostTextureSidePixels);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
}

class GlTextureTest : public TextureFromMemoryTest {
protected:
    void SetUp() override { Open(false); }
};

TEST_F(GlTextureTest, LoadedPictureDrawsTexelForTexel) {
    Texture* texture = nullptr;
    ASSERT_EQ(Load(picturefiles::Png(), 1, nullptr, &texture), S_OK);
    Owned<Texture> owned(texture);
    device_->SetTexture(0, texture);
    // Selecting the first argument for both colour and alpha draws each texel as stored.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    FlatStates(*device_);
    DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.5f, 0xFFFFFFFF));
    const std::vector<uint32_t> pixels = Pixels();
    const std::vector<uint32_t>& picture = picturefiles::Picture();
    // The 64 x 64 quad maps each texel to one 32 x 32 quarter, so points at 10 and 50 fall inside
    // distinct texels, clear of the edges between them.
    EXPECT_EQ(At(pixels, 10, 10), picture[0]);
    EXPECT_EQ(At(pixels, 50, 10), picture[1]);
    EXPECT_EQ(At(pixels, 10, 50), picture[2]);
    EXPECT_EQ(At(pixels, 50, 50), picture[3]);
}

// The texture keeps no copy of a picture: a lock reads each level back
// from the driver, the top as decoded and the next as made from it.
TEST_F(GlTextureTest, ALockReadsBackWhatTheDriverHolds) {
    Texture* texture = nullptr;
    ASSERT_EQ(Load(picturefiles::Tga(32, false, false), D3DX_DEFAULT, nullptr, &texture), S_OK);
    Owned<Texture> owned(texture);
    EXPECT_EQ(Level(*texture, 0), picturefiles::Picture());
    // The same 0xDF808080 as on the recorded device, so both devices hold the same box-filtered
    // second level.
    EXPECT_EQ(Level(*texture, 1), (std::vector<uint32_t>{0xDF808080u}));
}

}  // namespace
}  // namespace gfxtest
