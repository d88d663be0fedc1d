// Reading the sky file: what it gives, and what it refuses or cuts short.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "DynamicSky/SkyFile.h"
#include "SkyText.h"
#include "DynamicSky/PCloud.h"
#include "DynamicSky/PSkyWeather.h"
#include "core/Budgets.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace skytest {
namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

// Wraps ReadSkyFile around an in-memory string, passing its size as the length, so each test needs
// no file on disk and the text needs no terminator.
bool Read(const std::string& text, SkyDescription& sky) {
    return ReadSkyFile("test.txt", text.data(), static_cast<int32_t>(text.size()), sky);
}

// SkyText's defaults supply everything not set here: with its 64 segments and two colour bands,
// the dome comes to 16 rings per band, and the header's time speed, effects and weather file are
// read back as written.
TEST(SkyFileTest, ReadsHeaderKeyframesBodiesAndLayers) {
    SkyText text;
    text.keys = {KeyText{}, KeyText{}};
    text.keys[1].rotationDegrees = 90.0f;
    text.keys[1].orbitDegrees = 45.0f;
    // The file's channel 2 is kept as 1, as checked below.
    text.keys[1].nightChannel = 2;
    text.keys[1].doubling = 1;
    // The quotes around the second name are dropped, so a texture name may hold a space.
    text.textures = {"a.tga", "\"b c.tga\""};
    text.layers = {"one.txt", "two.txt"};
    SkyDescription sky;
    ASSERT_TRUE(Read(text.Text(), sky));
    EXPECT_EQ(sky.timeSpeed, 4.0f);
    EXPECT_EQ(sky.segments, 64);
    EXPECT_EQ(sky.RingsPerBand(), 16);
    EXPECT_EQ(sky.domeEffect, "data/effects/sky_dome.fx");
    EXPECT_EQ(sky.bodyEffects[1], "data/effects/sun_blend.fx");
    EXPECT_EQ(sky.weatherFile, "weather.txt");
    ASSERT_EQ(sky.keyframes.size(), 2u);
    const SkyKeyframe& second = sky.keyframes[1];
    EXPECT_FLOAT_EQ(second.rotation, 90.0f * kDegree);
    EXPECT_FLOAT_EQ(second.orbitAngles.at(0), 45.0f * kDegree);
    EXPECT_EQ(second.nightChannel, 1);
    EXPECT_EQ(second.bands.size(), 2u);
    EXPECT_EQ(second.bands[1].x, 160.0f);
    // Doubled as read: sun and ambient only.
    EXPECT_EQ(second.sun.x, 400.0f);
    EXPECT_EQ(second.ambient.y, 120.0f);
    EXPECT_EQ(second.fog.z, 90.0f);
    EXPECT_EQ(second.extraColours[1].z, 6.0f);
    EXPECT_EQ(second.values[2], 3.0f);
    ASSERT_EQ(sky.bodies.size(), 1u);
    EXPECT_EQ(sky.bodies[0].pole.y, 1.0f);
    EXPECT_EQ(sky.bodies[0].distance, 50.0f);
    EXPECT_EQ(sky.bodies[0].textures, (std::vector<std::string>{"a.tga", "b c.tga"}));
    EXPECT_EQ(sky.cloudLayers, (std::vector<std::string>{"one.txt", "two.txt"}));
}

// Any first keyframe outside 0 to one less than the keyframe count falls back to 0: with two
// keyframes, 1 is kept while 2 and -1 both start at the first.
TEST(SkyFileTest, FirstKeyframeOutsideTheKeyframesStartsAtTheFirst) {
    for (const auto& [given, used] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{-1, 0}}) {
        SkyText text;
        text.keys = {KeyText{}, KeyText{}};
        text.firstKeyframe = given;
        SkyDescription sky;
        ASSERT_TRUE(Read(text.Text(), sky));
        EXPECT_EQ(sky.firstKeyframe, used) << given;
    }
}

// Each case changes one thing in the default SkyText so that the whole file is refused; logged is
// the text that must appear in some captured log line.
struct RefusedCase {
    const char* name;
    void (*edit)(SkyText&);
    const char* logged;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class SkyFileRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// The first logged line, if any, is printed with a failure to show what the reader said instead.
TEST_P(SkyFileRefusedTest, GivesNoSkyAndSaysWhy) {
    SkyText text;
    GetParam().edit(text);
    LogCapture log;
    SkyDescription sky;
    EXPECT_FALSE(Read(text.Text(), sky));
    EXPECT_TRUE(log.Contains(GetParam().logged)) << (log.Lines().empty() ? "" : log.Lines()[0]);
}

// The band check refuses too many bands as well as too few: 8 segments give fewer rings than 4
// bands need. A segment count of 400 is too large for the dome's buffers, and zero segments is
// also refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkyFileRefusedTest,
    ::testing::Values(
        RefusedCase{"OneColourBand", [](SkyText& t) { t.bands = 1; }, "two colour bands"},
        RefusedCase{"MoreBandsThanRings", [](SkyText& t) { t.segments = 8; t.bands = 4; }, "two colour bands"},
        RefusedCase{"DomeBeyondItsBuffers", [](SkyText& t) { t.segments = 400; }, "segments"},
        RefusedCase{"NoSegments", [](SkyText& t) { t.segments = 0; }, "segments"},
        RefusedCase{"NoKeyframes", [](SkyText& t) { t.keys.clear(); }, "no keyframe"},
        RefusedCase{"TooManyBodies", [](SkyText& t) { t.bodies = kMostSkyBodies + 1; }, "body count"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The search from just past the first "duration" finds the second keyframe's, and cutting before
// the next "band" leaves that keyframe without its bands. The first keyframe survives whole, the
// incomplete second one and the bodies after it are dropped, and the read still succeeds.
TEST(SkyFileTest, AFileCutShortKeepsWhatWasReadWholeAndSaysSo) {
    SkyText text;
    text.keys = {KeyText{}, KeyText{}};
    const std::string whole = text.Text();
    // Cut inside the second keyframe's band lines.
    const size_t second = whole.find("duration", whole.find("duration") + 1);
    LogCapture log;
    SkyDescription sky;
    ASSERT_TRUE(Read(whole.substr(0, whole.find("band", second)), sky));
    EXPECT_EQ(sky.keyframes.size(), 1u);
    EXPECT_TRUE(sky.bodies.empty());
    EXPECT_TRUE(log.Contains("ends early"));

    SkyDescription header;
    // Cut before the header's bands line, the file gives no sky at all.
    EXPECT_FALSE(Read(whole.substr(0, whole.find("bands")), header));
    EXPECT_TRUE(log.Contains("header is cut short"));
}

// Reads the shipped sky file, then the weather file it names and a cloud file, and expects no log
// line from any of the three readers.
TEST(SkyFileTest, TheGamesOwnSkyWeatherAndCloudsReadWhole) {
    const std::string folder = SourceDir() + "/data/clouds/";
    const auto bytes = [&](const char* name) { return ReadBytes(folder + name); };
    LogCapture log;
    const std::vector<uint8_t> skyText = bytes("skyscape1.txt");
    SkyDescription sky;
    ASSERT_TRUE(ReadSkyFile("skyscape1.txt", skyText.data(), static_cast<int32_t>(skyText.size()), sky));
    EXPECT_EQ(sky.keyframes.size(), 2u);
    EXPECT_EQ(sky.bodies.size(), 1u);
    ASSERT_EQ(sky.cloudLayers.size(), 2u);
    const std::vector<uint8_t> weatherText = bytes(sky.weatherFile.c_str());
    CPSkyWeather weather;
    weather.Read(sky.weatherFile, weatherText.data(), static_cast<int32_t>(weatherText.size()));
    EXPECT_EQ(weather.GetStates().size(), 2u);
    const std::vector<uint8_t> puffText = bytes("puff.txt");
    CPCloud cloud;
    cloud.Read("puff.txt", puffText.data(), static_cast<int32_t>(puffText.size()), 1.0f, 0.0f);
    EXPECT_EQ(cloud.GetPuffs().size(), 3u);
    // The streamed line is only evaluated when the expectation fails, that is when the log is not
    // empty, so indexing it is in range.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

}  // namespace
}  // namespace skytest
