// Weather states, cloud layers and clouds: reading them, and the weather
// cycle switching layers.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>

#include "SkyFixture.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "platform/Random.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"

namespace skytest {
namespace {

TEST(WeatherFileTest, ACountOfNoneOrLessGivesNoStates) {
    // Both zero and a negative count mean no states, even though a whole state follows in the
    // text.
    for (const char* count : {"states 0\n", "states -3\n"}) {
        const std::string text = count + WeatherState("a.txt", 1.0f);
        CPSkyWeather weather;
        weather.Read("w", text.data(), static_cast<int32_t>(text.size()));
        EXPECT_TRUE(weather.GetStates().empty()) << count;
    }
}

TEST(WeatherFileTest, ReadsStatesAndKeepsThoseReadWholeFromAShortFile) {
    const std::string whole = "states 3\n" + WeatherState("a.txt", 0.25f, 40.0f, 0.5f, 1, 8.0f) +
                              WeatherState("b.txt", 1.0f) + WeatherState("c.txt", 1.0f);
    // Cuts the text just before the third state's layer line, so only the two states read whole
    // are kept and the log reports the file ending early.
    const std::string text = whole.substr(0, whole.rfind("layer c.txt"));
    LogCapture log;
    CPSkyWeather weather;
    weather.Read("w", text.data(), static_cast<int32_t>(text.size()));
    ASSERT_EQ(weather.GetStates().size(), 2u);
    const SkyWeatherState& first = weather.GetStates()[0];
    EXPECT_EQ(first.fadeTime, 8.0f);
    EXPECT_EQ(first.meanDuration, 40.0f);
    EXPECT_EQ(first.spread, 0.5f);
    EXPECT_EQ(first.layerName, "a.txt");
    EXPECT_EQ(first.night, 1);
    EXPECT_EQ(first.probability, 0.25f);
    EXPECT_TRUE(log.Contains("ends early"));
}

TEST(CloudFileTest, PuffsAreScaledTurnedAndBoundedFromTheOrigin) {
    CPCloud cloud;
    // The quarter turn about z maps (x, y) to (-y, x), so the scaled centre (2, 2, 2) becomes (-2,
    // 2, 2).
    cloud.Read("puff.txt", kPuff, static_cast<int32_t>(std::strlen(kPuff)), 2.0f, 3.14159265f / 2.0f);
    ASSERT_EQ(cloud.GetPuffs().size(), 2u);
    const CloudPuff& puff = cloud.GetPuffs()[0];
    // (1, 1, 1) x 2 turned a quarter about z.
    EXPECT_NEAR(puff.centre.x, -2.0f, 1e-5f);
    EXPECT_NEAR(puff.centre.y, 2.0f, 1e-5f);
    EXPECT_NEAR(puff.centre.z, 2.0f, 1e-5f);
    EXPECT_EQ(puff.width, 6.0f);
    EXPECT_EQ(puff.height, 8.0f);
    // From the light point (0, 0, 20) down to the centre.
    EXPECT_LT(puff.lightDirection.z, 0.0f);
    EXPECT_NEAR(std::sqrt(puff.lightDirection.x * puff.lightDirection.x + puff.lightDirection.y * puff.lightDirection.y +
                          puff.lightDirection.z * puff.lightDirection.z),
                1.0f, 1e-5f);
    // Bounds start at 0: the second puff (z 12, no extent) sets the top,
    // the first puff's extent of 10 reaches below the origin.
    EXPECT_NEAR(cloud.GetHalfHeight(), 6.0f, 1e-5f);
    EXPECT_NEAR(cloud.GetRadius(), 12.0f, 1e-5f);
}

TEST(CloudFileTest, ALightPointOutsideTheListGivesNoLightDirection) {
    // The puff names light 7 while the file lists only light 0, so its direction stays zero.
    const std::string text = "lights 1\nlight 0 0 10\npuffs 1\ncentre 1 1 1\nints 0 0\nvalue 1\nlight 7\nsize 1 1\n";
    CPCloud cloud;
    LogCapture log;
    cloud.Read("bad.txt", text.data(), static_cast<int32_t>(text.size()), 1.0f, 0.0f);
    ASSERT_EQ(cloud.GetPuffs().size(), 1u);
    EXPECT_EQ(cloud.GetPuffs()[0].lightDirection.z, 0.0f);
    EXPECT_TRUE(log.Contains("ends early"));  // no trailing values
}

// A cloud file of many puffs named over and over, by one layer or by
// several: the file is read once for the whole sky, no layer holds more
// puffs than a layer may, and one line names the layer where the clouds
// were cut.
struct CrowdCase {
    const char* name;
    int layers;
    int namings;  // of the cloud, in each layer
    const char* says;
};

void PrintTo(const CrowdCase& c, std::ostream* out) { *out << c.name; }

class CrowdedSkyTest : public SkyFixture, public ::testing::WithParamInterface<CrowdCase> {
protected:
    // Each puff is named in the cloud file's count line, so every naming of the cloud brings 1000
    // puffs.
    static constexpr int kPuffs = 1000;

    void SetUp() override {
        StartSky(true);
        std::string cloud = "lights 1\nlight 0 0 50\npuffs " + std::to_string(kPuffs) + "\n";
        for (int i = 0; i < kPuffs; ++i) {
            // Puffs sit on a grid 40 wide: i % 40 is x and i / 40 is y, so puff 41 is at (1, 1,
            // 0).
            cloud += "centre " + std::to_string(i % 40) + " " + std::to_string(i / 40) + " 0\nints 0 0\nvalue 1\n"
                     "light 0\nsize 4 3\n";
        }
        // Eight value lines close the file after the puffs, so the read does not end early.
        WriteCloudFile("many.txt", cloud + "v 1\nv 2\nv 3\nv 4\nv 5\nv 6\nv 7\nv 8\n");
    }
};

TEST_P(CrowdedSkyTest, ReadsTheCloudOnceAndHoldsABoundedNumberOfPuffs) {
    const CrowdCase& c = GetParam();
    // Every layer file names many.txt c.namings times, the i-th naming at x = i.
    std::string layer = "offset 0 0 10\nvalue 1\nvalue 2\nvalues 1 2 3\nvalue 4\nclouds " +
                        std::to_string(c.namings) + "\n";
    for (int i = 0; i < c.namings; ++i) {
        layer += "cloud many.txt\nposition " + std::to_string(i) + " 0 0\nscale 1\nrotation 0.5\nvalue 1\n";
    }
    SkyText text;
    text.layers.clear();
    for (int i = 0; i < c.layers; ++i) {
        text.layers.push_back("crowd" + std::to_string(i) + ".txt");
        WriteCloudFile(text.layers.back(), layer);
    }
    // The weather names only crowd0.txt, while every crowd layer is still listed in the sky.
    WriteCloudFile("weather.txt", "states 1\n" + WeatherState("crowd0.txt", 1.0f));
    LogCapture log;
    FileOpens opens((folder_.Path() / "data/clouds").string());
    CPDynamicSky& sky = LoadSky(text);

    // One open across every layer and every naming: the cloud is read once and shared.
    EXPECT_EQ(opens.Count("many.txt"), 1);
    for (const std::string& name : text.layers) {
        size_t puffs = 0;
        for (const CPCloudLayer::Entry& entry : sky.FindLayer(name)->GetClouds()) {
            puffs += entry.cloud->GetPuffs().size();
        }
        // The bound is checked per layer, on the sum of puffs over its entries.
        EXPECT_LE(puffs, kMostPuffsPerLayer) << name;
    }
    // LinesWith counts lines containing c.says, so exactly one line must name that layer and cloud
    // index.
    EXPECT_EQ(LinesWith(log, c.says), 1) << ::testing::PrintToString(log.Lines());
}

INSTANTIATE_TEST_SUITE_P(
    Skies, CrowdedSkyTest,
    ::testing::Values(CrowdCase{"OneLayerNamingTheCloudTwoHundredTimes", 1, 200,
                                "Cloud layer file \"crowd0.txt\": cloud 66 (\"many.txt\") would take it past"},
                      CrowdCase{"FiveLayersEachPastWhatALayerHolds", 5, 70,
                                "Cloud layer file \"crowd4.txt\": cloud 66 (\"many.txt\") would take it past"}),
                         [](const ::testing::TestParamInfo<CrowdCase>& info) { return std::string(info.param.name); });

class CloudLoadTest : public SkyFixture {
protected:
    void SetUp() override { StartSky(true); }

    // Names the given cloud file the given number of times, each at the same position with scale 1
    // and rotation 0; a 64-bit count allows counts such as 100000.
    static std::string LayerOf(const std::string& cloud, uint64_t clouds) {
        std::string text = "offset 0 0 10\nvalue 1\nvalue 2\nvalues 1 2 3\nvalue 4\nclouds " + std::to_string(clouds) + "\n";
        for (uint64_t i = 0; i < clouds; ++i) {
            text += "cloud " + cloud + "\nposition 1 2 3\nscale 1\nrotation 0\nvalue 1\n";
        }
        return text;
    }
};

// A sky naming one layer file in several spellings, one of them twice, has
// one layer under every name: the file and its cloud file are read once
// and its clouds made once.
TEST_F(CloudLoadTest, EverySpellingOfALayerFileIsOneLayerMadeOnce) {
    WriteCloudFile("puff.txt", kPuff);
    WriteCloudFile("clear.txt", kLayer);
    // The weather names the layer in another case, and it still has to resolve to the layer
    // loaded.
    WriteCloudFile("weather.txt", "states 1\n" + WeatherState("CLEar.TXT", 1.0f));
    SkyText text;
    // Five names in four spellings, mixing case with "./" and ".\\" prefixes, with "clear.txt"
    // given twice.
    text.layers = {"clear.txt", "CLEar.TXT", "./cleAr.TXT", ".\\Clear.txt", "clear.txt"};
    FileOpens opens((folder_.Path() / "data/clouds").string());
    CPDynamicSky& sky = LoadSky(text);

    EXPECT_EQ(opens.Count("clear.txt"), 1);
    EXPECT_EQ(opens.Count("puff.txt"), 1);
    const CPCloudLayer* const layer = sky.FindLayer("clear.txt");
    ASSERT_NE(layer, nullptr);
    // Two entries, not one set of clouds per name.
    EXPECT_EQ(layer->GetClouds().size(), 2u);
    for (const std::string& name : text.layers) {
        EXPECT_EQ(sky.FindLayer(name), layer) << name;
    }
    // Only the layer the single weather state names is active, found here through yet another
    // spelling.
    EXPECT_EQ(sky.GetActiveLayers(), std::vector<CPCloudLayer*>{sky.FindLayer("CLEar.TXT")});
}

// Clouds whose cloud file is missing have no puffs but hold memory all the
// same: a layer of more of them than the live memory has room for refuses
// the sky with one line naming it and the layer, and the sky stays empty.
TEST_F(CloudLoadTest, CloudsWithoutPuffsPastTheLiveCeilingRefuseTheSky) {
    // 100000 clouds all naming a cloud file that is never written.
    WriteCloudFile("bare.txt", LayerOf("NONE.txt", 100000));
    WriteCloudFile("weather.txt", "states 1\n" + WeatherState("bare.txt", 1.0f));
    SkyText text;
    text.layers = {"bare.txt", "./BARE.txt"};
    LogCapture log;
    // 12 << 20 is 12,582,912, the room held while the sky loads below.
    const LiveRoom room(12 << 20);
    CPDynamicSky& sky = LoadSky(text);

    // After the refusal no layer is found, even under the name it was listed by.
    EXPECT_EQ(sky.FindLayer("bare.txt"), nullptr);
    ASSERT_EQ(LinesWith(log, "is refused"), 1) << ::testing::PrintToString(log.Lines());
    // The refusal line gives the sky's file name with backslashes.
    EXPECT_EQ(LinesWith(log, "Sky Data\\Clouds\\skyscape1.txt is refused: building "), 1);
    EXPECT_EQ(LinesWith(log, "Clouds\\bare.txt would take more than the 512 MB the game may hold"), 1);
}

class WeatherCycleTest : public SkyFixture {
protected:
    void SetUp() override {
        StartSky(true);
        WriteCloudFile("puff.txt", kPuff);
        for (const char* layer : {"a.txt", "b.txt", "c.txt"}) {
            WriteCloudFile(layer, kLayer);
        }
        // A fixed seed makes the drawn durations and next states repeat from run to run.
        plat::SeedRand(7);
    }

    CPDynamicSky& LoadWithWeather(const std::string& weather) {
        WriteCloudFile("weather.txt", weather);
        SkyText text;
        text.layers = {"a.txt", "b.txt", "c.txt"};
        // All three layers are listed in every sky, so a state naming any one of them finds it.
        text.timeSpeed = 1.0f;
        return LoadSky(text);
    }

    // Updates until the weather has changed over once (or a long while).
    static void RunPastDuration(CPDynamicSky& sky) {
        const float left = sky.GetWeatherDuration() - sky.GetWeatherClock();
        // For example, a duration of 100 with the clock at 30 gives Update(70.5), passing the end
        // in one step.
        sky.Update(left + 0.5f);
    }
};

TEST_F(WeatherCycleTest, StartsWithTheFirstStatesLayerShownForADurationAroundItsMean) {
    // A mean of 100 with a spread of 0.2 gives the range 100 × (1 ± 0.2), that is 80 up to just
    // under 120.
    CPDynamicSky& sky = LoadWithWeather("states 2\n" + WeatherState("a.txt", 1.0f, 100.0f, 0.2f) +
                                        WeatherState("b.txt", 1.0f));
    ASSERT_EQ(sky.GetActiveLayers().size(), 1u);
    EXPECT_EQ(sky.GetActiveLayers()[0], sky.FindLayer("a.txt"));
    EXPECT_EQ(sky.GetWeatherIndex(), 0);
    EXPECT_GE(sky.GetWeatherDuration(), 80.0f);
    EXPECT_LT(sky.GetWeatherDuration(), 120.0f);
    const CPCloudLayer& layer = *sky.FindLayer("a.txt");
    ASSERT_EQ(layer.GetClouds().size(), 2u);
    EXPECT_EQ(layer.GetClouds()[0].cloud->GetPosition().z, 10.0f);
    EXPECT_EQ(layer.GetClouds()[1].value, 2.0f);
}

TEST_F(WeatherCycleTest, AChangeOverNeverDrawsTheActiveStateAndSwapsTheLayers) {
    CPDynamicSky& sky = LoadWithWeather("states 3\n" + WeatherState("a.txt", 1.0f) + WeatherState("b.txt", 1.0f) +
                                        WeatherState("c.txt", 1.0f));
    for (int change = 0; change < 20; ++change) {
        const int32_t before = sky.GetWeatherIndex();
        // The back of the active list is the layer shown before this change-over.
        CPCloudLayer* outgoing = sky.GetActiveLayers().back();
        RunPastDuration(sky);
        // With three states of equal chance the cycle never stays in the current state.
        ASSERT_NE(sky.GetWeatherIndex(), before);
        ASSERT_EQ(sky.GetActiveLayers().size(), 2u);
        // The outgoing layer moves to the front while hiding, and the incoming one is appended
        // after it.
        EXPECT_EQ(sky.GetActiveLayers()[0], outgoing);
        EXPECT_TRUE(outgoing->IsHiding());
        const CPCloudLayer& incoming = *sky.GetActiveLayers()[1];
        EXPECT_TRUE(incoming.IsShown());
        const CPCloud& cloud = *incoming.GetClouds()[0].cloud;
        EXPECT_TRUE(cloud.IsFadingIn());
        EXPECT_EQ(cloud.GetAlpha(0), 255.0f);
        EXPECT_EQ(cloud.GetAlpha(1), 0.0f);
        EXPECT_TRUE(cloud.NeedsUpdate());
        // Each change-over restarts the clock for the new duration.
        EXPECT_EQ(sky.GetWeatherClock(), 0.0f);
    }
}

TEST_F(WeatherCycleTest, AStateOfProbabilityZeroIsTakenOnlyOnAZeroRoll) {
    // From a, the draw of b (probability 0) is taken one roll in a hundred;
    // c is always taken.
    CPDynamicSky& sky = LoadWithWeather("states 3\n" + WeatherState("a.txt", 1.0f) + WeatherState("b.txt", 0.0f) +
                                        WeatherState("c.txt", 1.0f));
    int toB = 0;
    int changes = 0;
    for (; changes < 400; ++changes) {
        RunPastDuration(sky);
        toB += sky.GetWeatherIndex() == 1 ? 1 : 0;
    }
    EXPECT_GT(toB, 0);
    // Four hundred change-overs at one in a hundred expect about four; the test asks for at least
    // one and fewer than forty.
    EXPECT_LT(toB, changes / 10);
}

struct StuckCase {
    const char* name;
    std::string weather;
    // Some cases compare durations exactly, so a drawn value is only checked where the spread
    // makes it fixed.
    float duration;  // expected after a change-over; 0: not checked
    // False only where no change-over can happen, so the clock keeps running past zero.
    bool cycles = true;
};

void PrintTo(const StuckCase& c, std::ostream* out) { *out << c.name; }

class WeatherStuckTest : public WeatherCycleTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(WeatherStuckTest, TheCycleGoesOnWithoutHangingOrFailing) {
    CPDynamicSky& sky = LoadWithWeather(GetParam().weather);
    for (int i = 0; i < 5; ++i) {
        RunPastDuration(sky);
        // A new duration begins, or without states the clock just runs.
        EXPECT_EQ(sky.GetWeatherClock() == 0.0f, GetParam().cycles);
        if (GetParam().duration > 0.0f) {
            EXPECT_EQ(sky.GetWeatherDuration(), GetParam().duration);
        }
    }
    // At most the hiding layer and the shown one are active at once.
    EXPECT_LE(sky.GetActiveLayers().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeatherStuckTest,
    ::testing::Values(StuckCase{"SingleState", "states 1\n" + WeatherState("a.txt", 1.0f), 0.0f},
                      StuckCase{"NoOtherStateAcceptable",
                                "states 2\n" + WeatherState("a.txt", 1.0f) + WeatherState("b.txt", -1.0f), 0.0f},
                      StuckCase{"ZeroSpreadLastsTheMean",
                                "states 2\n" + WeatherState("a.txt", 1.0f, 30.0f, 0.0f) +
                                    WeatherState("b.txt", 1.0f, 30.0f, 0.0f),
                                30.0f},
                      StuckCase{"LayerMissingFromTheSky",
                                "states 2\n" + WeatherState("nowhere.txt", 1.0f) + WeatherState("b.txt", 1.0f), 0.0f},
                      StuckCase{"NoStates", "states 0\n", 0.0f, false}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skytest
