#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MaterialsFixture.h"
#include "Render/PTextureBlock.h"
#include "core/LiveTexels.h"
#include "core/Budgets.h"
#include "core/Settings.h"
#include "platform/gfxx/ImageInfo.h"
#include "platform/gfxx/PictureFiles.h"
#include "support/AllocationWatch.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"
#include "support/RefusalSweepExpect.h"

namespace rendertest {
namespace {

using namespace plat::gfx;
using picturefiles::Bytes;

class TextureManagerTest : public MaterialsFixture {
protected:
    void SetUp() override { OpenMaterials(true); }
    // Settings go back to their defaults before the fixture closes, so a test that writes
    // g_Settings.texlod leaves no trace in the next one.
    void TearDown() override {
        ResetSettings();
        MaterialsFixture::TearDown();
    }

    // data/textures is the folder the manager reads from; the log lines show it as Data\Textures.
    static void WriteTexture(const std::string& name, const Bytes& bytes) { WriteBytes("data/textures/" + name, bytes); }
    // The tests count on this Targa decoding as 2 x 2 with two mip levels.
    static Bytes Tga() { return picturefiles::Tga(32, false, false); }
};

TEST_F(TextureManagerTest, PicturesDecodeIntoTexturesOfTheirSize) {
    WriteTexture("a.tga", Tga());
    WriteTexture("sky.dds", picturefiles::DdsArgb(true));
    CPRefPtr<CPTexture> plain = Textures().GetTexture("a.tga");
    ASSERT_NE(plain->GetTexture(), nullptr);
    EXPECT_EQ(plain->GetName(), "a.tga");
    EXPECT_EQ(plain->GetWidth(), 2u);
    EXPECT_EQ(plain->GetHeight(), 2u);
    EXPECT_EQ(plain->GetTexture()->GetLevelCount(), 2u);
    EXPECT_EQ(plain->GetBaseTexture(), plain->GetTexture());
    // The nomip option makes a second texture with one level; it does not strip levels from the
    // plain one.
    EXPECT_EQ(Textures().GetTexture("a.tga,nomip")->GetTexture()->GetLevelCount(), 1u);

    // With the cube option the texture holds only a cube texture, and GetBaseTexture answers
    // whichever of the two is present.
    CPRefPtr<CPTexture> cube = Textures().GetTexture("sky.dds,cube");
    EXPECT_TRUE(cube->IsCube());
    ASSERT_NE(cube->GetCubeTexture(), nullptr);
    EXPECT_EQ(cube->GetTexture(), nullptr);
    EXPECT_EQ(cube->GetWidth(), 2u);
    EXPECT_EQ(cube->GetBaseTexture(), cube->GetCubeTexture());
}

// Texels count against the textures alive in the process, told from the
// picture's header: one picture of the largest size with its mip chain fits
// the ceiling, those after it are refused, each with a line naming its
// file, and reserve no room for their pixels; another spelling of the one
// made costs nothing. Once it is freed, its room is there again.
TEST_F(TextureManagerTest, APictureOfTheLargestSizeFitsTheCeilingAndFurtherOnesWaitForItsRoom) {
    // Only the header claims the largest side; the few pixel bytes behind it show the refusal is
    // decided from the header, before any decoding.
    const Bytes largest = picturefiles::WithBmpSize(picturefiles::BmpOf({40, 8, 1, {}, {0xFF0000FF}}, {0, 1}),
                                                    kMostTextureSidePixels, kMostTextureSidePixels);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
        WriteTexture(name, largest);
    }
    LogCapture log;
    // Texels already alive, such as the error texture's, are taken as the starting point, so the
    // checks compare against it rather than against zero.
    const uint64_t before = LiveTexels::Texels();
    CPRefPtr<CPTexture> first = Textures().GetTexture("a.bmp");
    EXPECT_EQ(first->GetWidth(), kMostTextureSidePixels);
    EXPECT_EQ(LiveTexels::Texels(), before + SquareTexels(kMostTextureSidePixels));
    // Another spelling returns the very same object and leaves the count where it was.
    EXPECT_EQ(Textures().GetTexture("A.BMP"), first);
    EXPECT_EQ(LiveTexels::Texels(), before + SquareTexels(kMostTextureSidePixels));
    {
        // The largest single allocation during the three refusals stays under 1 MiB, so no room is
        // reserved for a refused picture's pixels.
        const AllocationWatch watch;
        for (const char* name : {"b.bmp", "c.bmp", "d.bmp"}) {
            EXPECT_EQ(Textures().GetTexture(name)->GetName(), "error.tga") << name;
        }
        EXPECT_LT(watch.Largest(), size_t{1} << 20);
    }
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) { return line.find(kTexelRefusal) != std::string::npos; }),
              3);
    // Worked numbers: 89478485 texels is the largest square with its mip chain, so a second one
    // would bring the total to about 178956970, past the 117440512 ceiling, while one fits.
    EXPECT_TRUE(log.Contains("Texture b.bmp: Data\\Textures\\b.bmp needs 89478485 texels, which would take the "
                             "textures alive past 117440512 texels; it is left out"));
    // Dropping the last reference and collecting returns the count to its starting value, which
    // leaves room for b.bmp.
    first = nullptr;
    CollectGarbage();
    EXPECT_EQ(LiveTexels::Texels(), before);
    EXPECT_EQ(Textures().GetTexture("b.bmp")->GetWidth(), kMostTextureSidePixels);
}

TEST_F(TextureManagerTest, APictureLargerThanTheDeviceTakesIsRefusedNamingTheFile) {
    // The recorded device caps are lowered so a small picture is already too large for the device.
    recording_.caps.MaxTextureWidth = 16;
    recording_.caps.MaxTextureHeight = 16;
    WriteTexture("wide.bmp", picturefiles::BmpRunLengthSquare(32));
    LogCapture log;
    const CPRefPtr<CPTexture> texture = Textures().GetTexture("wide.bmp");
    EXPECT_EQ(texture->GetName(), "error.tga");
    EXPECT_EQ(texture->GetWidth(), 16u);
    EXPECT_TRUE(log.Contains(
        "Texture wide.bmp: Data\\Textures\\wide.bmp is 32 x 32, larger than the 16 x 16 the device takes"));
}

// Every spelling of a file is one texture, decoded once, and so is a name
// read as its "png" stand-in; an option that changes what is made makes
// another.
TEST_F(TextureManagerTest, EverySpellingOfAFileIsOneTexture) {
    WriteTexture("a.png", picturefiles::Png());
    // FileOpens counts reads of files in data/textures, showing that a spelling never reads the
    // file again.
    FileOpens opens("data/textures");
    const CPRefPtr<CPTexture> texture = Textures().GetTexture("a.png");
    // a.tga is missing, so it is looked for as jpg and then as png, and the request resolves to
    // the a.png texture.
    for (const char* spelling : {"A.PNG", "./a.png", ".\\A.Png", "a.tga", "a.png,NOMIP"}) {
        EXPECT_EQ(Textures().GetTexture(spelling), texture) << spelling;
    }
    const CPRefPtr<CPTexture> single = Textures().GetTexture("a.png,nomip");
    EXPECT_NE(single, texture);
    EXPECT_EQ(single->GetTexture()->GetLevelCount(), 1u);
    EXPECT_EQ(Textures().GetTexture("A.png,nomip"), single);
    // Two reads: one for the plain texture and one for the nomip texture; every other spelling
    // reuses one of them.
    EXPECT_EQ(opens.Count("a.png"), 2);
}

TEST_F(TextureManagerTest, MissingOrUndecodablePicturesResolveToTheLoadedErrorTexture) {
    WriteTexture("broken.tga", Bytes{1, 2, 3});
    WriteTexture("flat.tga", Tga());
    LogCapture log;
    // Each case pairs a request with the device error it should report and the line that names its
    // file.
    struct Case {
        const char* request;
        const char* report;  // empty: no report
        const char* named;   // the line that names the file and why
    };
    const Case cases[] = {
        {"missing.tga", "",
         "Texture missing.tga (also looked for as jpg and png): cannot read Data\\Textures\\missing.tga: not found in "
         "the game folder or its archives"},
        {"broken.tga", "DXError if Render/PTexture on line 152",
         "Texture broken.tga: cannot read Data\\Textures\\broken.tga: damaged, or not of a kind this game reads"},
        {"flat.tga,cube", "DXError if Render/PTexture on line 121",
         "Texture flat.tga,cube: cannot read Data\\Textures\\flat.tga: damaged, or not of a kind this game reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CPRefPtr<CPTexture> texture = Textures().GetTexture(c.request);
        EXPECT_EQ(texture->GetName(), "error.tga");
        ASSERT_NE(texture->GetTexture(), nullptr);
        EXPECT_EQ(texture->GetWidth(), 16u);
        EXPECT_EQ(texture->GetHeight(), 16u);
        EXPECT_EQ(Textures().GetTexture(c.request), texture);
        // The missing file gives no device error, so only its naming line is checked.
        if (*c.report != '\0') {
            EXPECT_TRUE(log.Contains(c.report));
        }
        EXPECT_TRUE(log.Contains(c.named));
    }
}

TEST_F(TextureManagerTest, AMissingFileIsLookedForAsJpgThenPng) {
    struct Case {
        std::map<std::string, Bytes> files;
        uint32_t width;  // 0: answered by the error texture
    };
    const Bytes jpeg = picturefiles::Jpeg();  // 16 x 16
    const Bytes png = picturefiles::Png();    // 2 x 2
    // The lookup order is x.tga, then x.jpg, then x.png, and the first file found is used even
    // when it is broken; a width of 0 expects the 16-wide error texture.
    const Case cases[] = {
        {{{"x.tga", Tga()}, {"x.jpg", jpeg}}, 2},
        {{{"x.jpg", jpeg}, {"x.png", png}}, 16},
        {{{"x.png", png}}, 2},
        {{{"x.tga", Bytes{0}}, {"x.jpg", jpeg}}, 0},  // the file itself first, even broken
        {{{"x.jpg", Bytes{0}}, {"x.png", png}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // All three names are removed before each case, so no file left by the previous case can
        // answer.
        std::filesystem::remove_all("data/textures/x.tga");
        std::filesystem::remove_all("data/textures/x.jpg");
        std::filesystem::remove_all("data/textures/x.png");
        for (const auto& [name, bytes] : c.files) {
            WriteTexture(name, bytes);
        }
        CPRefPtr<CPTexture> texture = Textures().GetTexture("x.tga");
        SCOPED_TRACE(c.width);
        EXPECT_EQ(texture->GetName(), c.width != 0 ? "x.tga" : "error.tga");
        EXPECT_EQ(texture->GetWidth(), c.width != 0 ? c.width : 16u);
        // The texture is released and collected, so the next case reads its files again instead of
        // getting the cached texture.
        texture = nullptr;
        CollectGarbage();
    }
}

TEST_F(TextureManagerTest, AFailedRequestIsTriedAnewOnceItsStandInIsFreed) {
    // "VIDEO" and "VIDEO1" are the names a player gives the manager's own
    // video textures; a request under those names is still an ordinary one.
    for (const char* name : {"missing.tga", "VIDEO", "VIDEO1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Textures().GetTexture(name)->GetName(), "error.tga");
        CollectGarbage();
        CollectGarbage();
        WriteTexture(name, Tga());
        CPRefPtr<CPTexture> texture = Textures().GetTexture(name);
        EXPECT_EQ(texture->GetName(), name);
        EXPECT_EQ(texture->GetWidth(), 2u);
        texture = nullptr;
        CollectGarbage();
    }
}

TEST_F(TextureManagerTest, LevelOfDetailSettingAppliesToMipmappedPlainTexturesOnly) {
    WriteTexture("a.tga", Tga());
    WriteTexture("sky.dds", picturefiles::DdsArgb(true));
    struct Case {
        const char* request;
        int32_t texlod;
        DWORD lod;
    };
    // texlod -1 gives LOD 0 and texlod 1 gives LOD 1, but only on a mipmapped plain texture; nomip
    // and cube textures stay at 0.
    const Case cases[] = {
        {"a.tga", -1, 0},
        {"a.tga", 1, 1},
        {"a.tga,nomip", 1, 0},
        {"sky.dds,cube", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        g_Settings.texlod = c.texlod;
        CPRefPtr<CPTexture> texture = Textures().GetTexture(c.request);
        ASSERT_NE(texture->GetBaseTexture(), nullptr);
        EXPECT_EQ(texture->GetBaseTexture()->GetLOD(), c.lod);
        // The texture is freed so the next case is built again under its own texlod rather than
        // reused.
        texture = nullptr;
        CollectGarbage();
    }
}

TEST_F(TextureManagerTest, EffectBindsTheBlocksTexturesAsFarAsItsHandlesGo) {
    WriteEffect("two.fx", EffectText("texture tex0; texture tex1;"));
    for (const char* name : {"a.tga", "b.tga", "c.tga"}) {
        WriteTexture(name, Tga());
    }
    WriteTexture("sky.dds", picturefiles::DdsArgb(true));
    CPRefPtr<CPEffect> effect = Effects().GetEffect("two.fx");
    plat::gfxx::Effect* compiled = effect->GetEffect();
    ASSERT_NE(compiled, nullptr);
    // The pointer from GetTexture goes into Owned for the lambda's scope only; the returned
    // address is compared and never used.
    const auto bound = [compiled](const char* parameter) {
        BaseTexture* texture = nullptr;
        compiled->GetTexture(compiled->GetParameterByName(nullptr, parameter), &texture);
        Owned<BaseTexture> held(texture);
        return held.get();
    };
    // A block of three textures on an effect with two texture handles binds the first two and
    // leaves the third unbound.
    CPRefPtr<CPTextureBlock> three = Textures().GetTextureBlock({"a.tga", "b.tga", "c.tga"});
    effect->SetTextures(*three);
    EXPECT_EQ(bound("tex0"), three->GetTextures()[0]->GetTexture());
    EXPECT_EQ(bound("tex1"), three->GetTextures()[1]->GetTexture());

    CPRefPtr<CPTextureBlock> cube = Textures().GetTextureBlock({"sky.dds,cube"});
    effect->SetTextures(*cube);
    EXPECT_EQ(bound("tex0"), cube->GetTextures()[0]->GetCubeTexture());
    // A block shorter than the handles changes only the handles it covers; tex1 keeps the texture
    // from the earlier block.
    EXPECT_EQ(bound("tex1"), three->GetTextures()[1]->GetTexture());  // kept

    effect->SetTextures(*Textures().GetTextureBlock({}));
    // An empty block leaves every binding as it was.
    EXPECT_EQ(bound("tex0"), cube->GetTextures()[0]->GetCubeTexture());
}

// A picture file of each kind the game reads, asked for as a load asks.
struct PictureCase {
    // The label shown for the case and used in the generated test name.
    const char* name;
    // The file written under data/textures, which can differ from the request because of options.
    const char* file;
    Bytes (*bytes)();
    const char* request;
};

// Lets gtest print a case by its label instead of its raw bytes.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class RefusedPictureTest : public TextureManagerTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    // The texture a load asks for by request; whether it is the picture's.
    bool Load(const std::string& request) {
        CPRefPtr<CPTexture> texture;
        // The request runs inside an AssetLoad build so that refused allocations surface as a
        // failed build.
        const bool built =
            AssetLoad::Build("Model pictured", [&](AssetLoad&) { texture = Textures().GetTexture(request); });
        return built && texture->GetName() == request;
    }
};

// Refused at each allocation of its making, a texture gives back its
// texels, its device texture and all its memory, and then loads whole.
TEST_P(RefusedPictureTest, RefusedAtEveryAllocationAPictureLeavesNothingBehind) {
    WriteTexture(GetParam().file, GetParam().bytes());
    ExpectRefusedAtEveryPointLeavingNothing([this] { return Load(GetParam().request); }, 10);
}

// Each picture kind gets its own instance; a non-cube DDS is asked for with nomip, and the cube
// with the cube option.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, RefusedPictureTest,
    ::testing::Values(PictureCase{"Targa", "a.tga", [] { return picturefiles::Tga(32, true, false); }, "a.tga"},
                      PictureCase{"Png", "a.png", picturefiles::Png, "a.png"},
                      PictureCase{"Jpeg", "a.jpg", picturefiles::Jpeg, "a.jpg"},
                      PictureCase{"Bitmap", "a.bmp", [] { return picturefiles::Bmp(24, false); }, "a.bmp"},
                      PictureCase{"Dds", "a.dds", [] { return picturefiles::DdsArgb(false); }, "a.dds,nomip"},
                      PictureCase{"CubeDds", "sky.dds", [] { return picturefiles::DdsArgb(true); }, "sky.dds,cube"}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A picture of the largest size refused early, midway or last in its making
// gives back every texel it was to take, and then loads.
TEST_F(TextureManagerTest, ALargestPictureRefusedGivesBackAllItsTexels) {
    WriteTexture("vast.bmp", picturefiles::WithBmpSize(picturefiles::BmpOf({40, 8, 1, {}, {0xFF0000FF}}, {0, 1}),
                                                       kMostTextureSidePixels, kMostTextureSidePixels));
    // Sweep runs the load while refusing at successive points of its making and then once with
    // room; the outcome counts the refusals, notes whether the load with room succeeded, and lists
    // any faults.
    const refusal::Outcome outcome = refusal::Sweep(
        [this] {
            CPRefPtr<CPTexture> texture;
            const bool built =
                AssetLoad::Build("Model vast", [&](AssetLoad&) { texture = Textures().GetTexture("vast.bmp"); });
            return built && texture->GetWidth() == kMostTextureSidePixels;
        },
        3);
    EXPECT_EQ(outcome.refused, 3u);
    EXPECT_TRUE(outcome.madeWithRoom);
    EXPECT_EQ(outcome.faults, std::vector<std::string>());
}

}  // namespace
}  // namespace rendertest
