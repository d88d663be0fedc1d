// The sky's pictures are made as every texture is: shared by their file's
// key and counted against the load under way.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SkyFixture.h"
#include "core/AssetLoad.h"
#include "platform/gfxx/PictureFiles.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"

namespace skytest {
namespace {

constexpr uint32_t kSide = 256;
constexpr uint64_t kPictureTexels = SquareTexels(kSide);

struct SkyPictureCase {
    const char* name;
    const char* dome;
    const char* bodies;
    bool bodiesTextured;
    const char* refusal;  // empty: none
};

void PrintTo(const SkyPictureCase& c, std::ostream* out) { *out << c.name; }

class SkyTexturesTest : public SkyFixture, public ::testing::WithParamInterface<SkyPictureCase> {
protected:
    void SetUp() override { StartSky(true); }
};

// Inside a level's load with room for one picture (and the sky's own small
// cloud picture, made with it): the dome and sixteen
// bodies naming one file, however spelled, make one texture from one read;
// a second picture is refused with one line naming it.
TEST_P(SkyTexturesTest, TheDomeAndBodiesShareAPictureAndTheLoadCountsItOnce) {
    const SkyPictureCase& c = GetParam();
    for (const char* name : {"one.bmp", "two.bmp"}) {
        WriteBytes(std::string("data/textures/") + name, picturefiles::BmpRunLengthSquare(kSide));
    }
    SkyText text;
    text.domeTexture = c.dome;
    text.bodies = 16;
    text.textures = {c.bodies};
    LogCapture log;
    AssetLoad::Build("Level test", [&](AssetLoad& level) {
        LeaveRoom(level, AssetLoad::Kind::Texels, kPictureTexels + kPictureTexels / 2);
        FileOpens opens("data/textures");
        const CPDynamicSky& sky = LoadSky(text);

        ASSERT_NE(sky.GetTexture(), nullptr);
        ASSERT_EQ(sky.GetBodies().size(), 16u);
        for (const auto& body : sky.GetBodies()) {
            EXPECT_EQ(body->GetTexture(), c.bodiesTextured ? sky.GetTexture() : nullptr);
        }
        EXPECT_EQ(opens.Count("one.bmp"), 1);
        EXPECT_EQ(LinesWith(log, "makes more than"), *c.refusal == '\0' ? 0 : 1);
        if (*c.refusal != '\0') {
            EXPECT_TRUE(log.Contains(c.refusal)) << c.refusal;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SkyTexturesTest,
    ::testing::Values(SkyPictureCase{"OnePictureForAll", "data/textures/one.bmp", "Data\\Textures\\ONE.bmp", true, ""},
                      SkyPictureCase{"ASecondPictureForTheBodies", "data/textures/one.bmp", "data/textures/two.bmp",
                                     false,
                                     "Level test makes more than 134217728 texels; data/textures/two.bmp and what it "
                                     "would make past that are left out"}),
    [](const ::testing::TestParamInfo<SkyPictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skytest
