/*
 * Tests CPConfig, which ties each named setting to a field of g_Settings. ParseLine applies one
 * line, Read applies a whole text, Load and Save go through a file, and ToText renders the
 * settings as lines ending in CR LF. Every test starts and ends with ResetSettings, so values
 * never carry from one test to the next. The cases pin the line syntax, value ranges, number
 * forms, line ends, the line length limit, the fixed saved order, and how registered items are
 * replaced and released.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PConfig.h"
#include "core/Budgets.h"
#include "core/PDatorInt.h"
#include "core/Settings.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    // CollectGarbage runs after each test because replacing an item puts the old one in the
    // garbage, as the Register test shows.
    void TearDown() override {
        ResetSettings();
        CollectGarbage();
    }

    void ReadText(const std::string& text) { config.Read(text); }

    ScratchFolder scratch;
    CPConfig config;
};

// The 32 keys in the order Save and ToText write them; a missing, extra or moved key breaks every
// test that compares against this list.
const char* const kSavedOrder[] = {
    "fullScreen", "friction",  "restitution", "blur",       "shadows",  "bloom",       "weight_div", "cam_speed",
    "rolling",    "psystems",  "screenBPP",   "musicVolume", "weather", "startmenu",   "texlod",     "dust",
    "aniso",      "mouse",     "plane",       "contrast",   "bitrate",  "quadlevels",  "channels",   "distance",
    "static",     "bboxes",    "soundVolume", "screenWidth", "frequency", "lensflare", "wheel",      "screenHeight",
};

// Each line's key is the text before " = ". A line without it yields the whole line with its
// trailing CR, so a malformed line shows up as an odd key.
std::vector<std::string> KeysOf(const std::string& text) {
    std::vector<std::string> keys;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        keys.push_back(line.substr(0, line.find(" = ")));
    }
    return keys;
}

// A multi-valued item: remembers how each part was applied.
class RecordingDator : public CPDator {
public:
    CPDator* Set(const std::string& text) override { return Note("set " + text); }
    CPDator* Add(const std::string& text) override { return Note("add " + text); }
    CPDator* Subtract(const std::string& text) override { return Note("sub " + text); }
    // As a multi-value item it receives each ';'-separated part on its own, as the MultiValued
    // test traces.
    bool IsMultiValue() const override { return true; }
    std::string ToText() const override { return "r"; }
    std::optional<double> ValueOf(const std::string&) const override { return 0.0; }
    int32_t GetObjectSize() const override { return sizeof(*this); }

    std::vector<std::string> applied;

private:
    CPDator* Note(const std::string& what) {
        applied.push_back(what);
        return this;
    }
};

}  // namespace

TEST_F(ConfigTest, SettingsLines) {
    const struct {
        std::string line;
        int32_t screenWidth;
        int32_t fullScreen;
    } cases[] = {
        {"screenWidth = 1024", 1024, 5},
        {"screenWidth=1024", 1024, 5},
        {"   screenWidth   =   1024  ", 1024, 5},
        {"screenWidth = 800x600", 640, 5},
        {"screenWidth = 0x10", 640, 5},
        {"+fullScreen", 640, 1},
        {"-fullScreen", 640, 0},
        {"fullScreen", 640, 0},
        {"+fullScreen = 0", 640, 0},
        {"-fullScreen = 7", 640, 7},
        {"+fullScreen\r", 640, 1},
        {"a = b = c", 640, 5},
        {"ScreenWidth = 800", 640, 5},
        {" +fullScreen", 640, 5},
        {"screenWidth = wide", 640, 5},
        {"screenWidth =", 640, 5},
        {"screenWidth = 99999999999", 640, 5},
        {"= 3", 640, 5},
        {"", 640, 5},
    };
    // Each case starts from width 640 and fullScreen 5, so an unchanged field proves the line was
    // refused. A bare +key sets 1, and -key or a bare key sets 0, but an explicit value wins over
    // the sign ("-fullScreen = 7" gives 7). Spaces around the key, the "=" and the value are
    // allowed. A space before the sign, a different letter case, a second "=", hex, trailing text
    // or an out-of-range number leaves both fields alone.
    for (const auto& c : cases) {
        g_Settings.screenWidth = 640;
        g_Settings.fullScreen = 5;
        config.ParseLine(c.line);
        EXPECT_EQ(g_Settings.screenWidth, c.screenWidth) << '"' << c.line << '"';
        EXPECT_EQ(g_Settings.fullScreen, c.fullScreen) << '"' << c.line << '"';
    }
}

// 1234567 must come back without an exponent, and untouched defaults such as plane 0.5 and mouse 0
// are written too.
TEST_F(ConfigTest, FloatsAndNegativeIntsRoundTripAsText) {
    ReadText("soundVolume = 0.75\ntexlod = -1\nfriction = 22.25\nrestitution = 1234567\n");
    EXPECT_FLOAT_EQ(g_Settings.soundVolume, 0.75f);
    EXPECT_EQ(g_Settings.texlod, -1);
    const std::string text = config.ToText();
    for (const char* line : {"soundVolume = 0.75\r\n", "texlod = -1\r\n", "friction = 22.25\r\n",
                             "restitution = 1234567\r\n", "plane = 0.5\r\n", "mouse = 0\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// A value no game can use is kept out like text that is not a number, and
// so is an unknown key: each with one log line.
TEST_F(ConfigTest, UnusableValuesAndUnknownKeysAreLoggedAndChangeNothing) {
    const struct {
        const char* line;
        const char* logged;  // empty: taken
    } cases[] = {
        {"soundVolume = loud", "soundVolume"},  {"soundVolume = -0.5", "soundVolume"},
        {"musicVolume = 40", "musicVolume"},     {"musicVolume = 1", ""},
        {"soundVolume = 0", ""},                 {"screenWidth = 0", "screenWidth"},
        {"screenHeight = -480", "screenHeight"}, {"-screenHeight", "screenHeight"},
        {"screenWidth = 1", "screenWidth"},      {"screenBPP = 24", "screenBPP"},
        {"screenBPP = 32", ""},                  {"screenBPP = 16", ""},
        {"volume = 1", "unknown setting \"volume\""},
        {"screenWidth = 100000", "screenWidth"}, {"screenHeight = 100000", "screenHeight"},
        {"texlod = 40", "texlod"},               {"texlod = -2", "texlod"},
        {"texlod = 2", ""},                      {"channels = 0", "channels"},
        {"channels = 6", "channels"},            {"channels = 1", ""},
        {"frequency = 100", "frequency"},        {"frequency = 1000000", "frequency"},
        {"frequency = 44100", ""},               {"cam_speed = 7", "cam_speed"},
        {"cam_speed = -1", "cam_speed"},         {"cam_speed = 1", ""},
        {"bitrate = 12", "bitrate"},             {"bitrate = 16", ""},
        {"distance = 0", "distance"},            {"quadlevels = 40", "quadlevels"},
        {"aniso = 2", "aniso"},
        {"screenWidth = 639", "screenWidth"},    {"screenWidth = 640", ""},
        {"screenHeight = 5", "screenHeight"},    {"screenHeight = 479", "screenHeight"},
        {"screenHeight = 480", ""},              {"psystems = -1", "psystems"},
        {"psystems = 0", ""},                    {"contrast = -5", ""},
        {"contrast = 2", ""},                    {"contrast = 0", ""},
        {"plane = -1", "plane"},                 {"plane = 1.5", "plane"},
        {"plane = 0", ""},                       {"mouse = -1", "mouse"},
        {"mouse = -5", "mouse"},                 {"mouse = -0.5", ""},
        {"mouse = 1", ""},                       {"mouse = 100", "mouse"},
    };
    // Saving before and after the line and comparing the files catches a change to any setting,
    // since Save writes all of them. A refused line must change nothing and log exactly one line
    // naming the key; a taken line must log nothing. The pairs mark edges: screenWidth 639 is
    // refused and 640 taken, screenHeight 479 refused and 480 taken, screenBPP takes only 16 or
    // 32, and mouse takes -0.5 but refuses -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ResetSettings();
        config.Save("before.cfg");
        LogCapture log;
        config.ParseLine(c.line);
        config.Save("after.cfg");
        const bool changed = ReadBytes("before.cfg") != ReadBytes("after.cfg");
        if (*c.logged == '\0') {
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_FALSE(changed);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

// A value in config.cfg is checked as the number it is kept as, and the
// whole value must be that number.
struct ConfigValueCase {
    const char* name;
    const char* line;
    // The line written back for the setting.
    const char* kept;
    bool logged;
};

void PrintTo(const ConfigValueCase& c, std::ostream* out) { *out << c.name; }

class ConfigValueTest : public ConfigTest, public ::testing::WithParamInterface<ConfigValueCase> {};

// The kept line is sought after a "\n", so it must be a whole line and never the first; fullScreen
// is written first. The key is the text before the first space, and a refusal must log "Setting
// <key>: \"".
TEST_P(ConfigValueTest, IsKeptAsCheckedAndWrittenBack) {
    LogCapture log;
    WriteBytes("config.cfg", Bytes(std::string(GetParam().line) + "\r\n"));
    config.Load("config.cfg");
    config.Save("config.cfg");
    const std::vector<uint8_t> saved = ReadBytes("config.cfg");
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find(std::string("\n") + GetParam().kept + "\r\n"), std::string::npos) << text;
    const std::string key = std::string(GetParam().line).substr(0, std::string(GetParam().line).find(' '));
    EXPECT_EQ(log.Contains("Setting " + key + ": \""), GetParam().logged);
}

// A refused value leaves the default in the file (screenHeight 480, psystems 25, plane 0.5,
// soundVolume 0.5). Exponent forms are taken when the result is whole, but 4e2 is 400, below the
// least height of 480. Floats are written as the float kept: 0.1000000001 becomes 0.1, and
// 2147483647 becomes 2147483648 because the nearest float is 2^31.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigValueTest,
    ::testing::Values(
        ConfigValueCase{"ExponentHeightIsFiveHundred", "screenHeight = 5e2", "screenHeight = 500", false},
        ConfigValueCase{"ExponentFrequencyIsEightThousand", "frequency = 8e3", "frequency = 8000", false},
        ConfigValueCase{"ExponentBelowTheLeastHeightIsRefused", "screenHeight = 4e2", "screenHeight = 480", true},
        ConfigValueCase{"FractionOfAWholeSettingIsRefused", "screenHeight = 600.5", "screenHeight = 480", true},
        ConfigValueCase{"LetterAfterASizeIsRefused", "screenHeight = 600x", "screenHeight = 480", true},
        ConfigValueCase{"LettersAfterACountAreRefused", "psystems = 12abc", "psystems = 25", true},
        ConfigValueCase{"SecondPointInAFractionIsRefused", "plane = 0.7.5", "plane = 0.5", true},
        ConfigValueCase{"WordAfterAVolumeIsRefused", "soundVolume = 0.25 loud", "soundVolume = 0.5", true},
        ConfigValueCase{"ExponentFloatIsKept", "friction = 2.5e-1", "friction = 0.25", false},
        ConfigValueCase{"ContrastFourOfAnOlderFileIsKept", "contrast = 4", "contrast = 4", false},
        ConfigValueCase{"ContrastZeroIsKept", "contrast = 0", "contrast = 0", false},
        ConfigValueCase{"FloatKeepsItsSeventhDigit", "plane = 0.1234567", "plane = 0.1234567", false},
        ConfigValueCase{"FloatOfManyDigitsIsWrittenAsTheFloatKept", "friction = 0.1000000001", "friction = 0.1",
                        false},
        ConfigValueCase{"LargestWholeIsWrittenAsTheFloatKept", "restitution = 2147483647",
                        "restitution = 2147483648", false}),
    [](const ::testing::TestParamInfo<ConfigValueCase>& info) { return std::string(info.param.name); });

// Every float written back reads in again as the very value it was.
TEST_F(ConfigTest, FloatsWrittenBackReadAgainAsTheSameValue) {
    // EXPECT_EQ compares exactly, so the text written must carry enough digits to read back the
    // same float, up to the largest finite one. Zeroing friction first makes a Load that skips the
    // line fail.
    for (const float value : {0.1234567f, 2147483648.0f, 1e-7f, 3.4028235e38f, -0.3f, 16777217.0f}) {
        g_Settings.friction = value;
        config.Save("config.cfg");
        g_Settings.friction = 0.0f;
        config.Load("config.cfg");
        EXPECT_EQ(g_Settings.friction, value);
    }
}

// A file as other editors save it: with a byte order mark, or with lines
// ended by CR alone, or by a mix of the three ends.
struct LineEndCase {
    const char* name;
    const char* text;
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class ConfigLineEndTest : public ConfigTest, public ::testing::WithParamInterface<LineEndCase> {};

// Whatever line ends the file uses, all three settings must be read and nothing logged, so no
// stray CR, blank line or byte order mark may be taken as a bad line.
TEST_P(ConfigLineEndTest, EverySettingIsRead) {
    LogCapture log;
    WriteBytes("config.cfg", Bytes(GetParam().text));
    config.Load("config.cfg");
    EXPECT_EQ(g_Settings.screenWidth, 800);
    EXPECT_EQ(g_Settings.screenHeight, 600);
    EXPECT_EQ(g_Settings.distance, 300);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigLineEndTest,
    ::testing::Values(
        LineEndCase{"CarriageReturnsAlone", "screenWidth = 800\rscreenHeight = 600\rdistance = 300\r"},
        LineEndCase{"ByteOrderMarkFirst", "\xEF\xBB\xBFscreenWidth = 800\r\nscreenHeight = 600\r\ndistance = 300\r\n"},
        LineEndCase{"ByteOrderMarkAndCarriageReturns", "\xEF\xBB\xBFscreenWidth = 800\rscreenHeight = 600\rdistance = 300"},
        LineEndCase{"EveryEndMixed", "screenWidth = 800\n\rscreenHeight = 600\r\n\ndistance = 300\r"}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, NoFileWritesTheDefaultsInTheFixedOrder) {
    // A missing file leaves the defaults in place, and Save still writes all 32 keys.
    config.Load("config.cfg");
    config.Save("config.cfg");
    const std::vector<uint8_t> saved = ReadBytes("config.cfg");
    const std::string text(saved.begin(), saved.end());
    EXPECT_EQ(KeysOf(text), std::vector<std::string>(std::begin(kSavedOrder), std::end(kSavedOrder)));
    // The first line is exactly 16 bytes: "fullScreen = 0" plus CR LF.
    EXPECT_EQ(text.substr(0, 16), "fullScreen = 0\r\n");
    EXPECT_NE(text.find("\r\nscreenWidth = 640\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nsoundVolume = 0.5\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nfriction = 0.2\r\n"), std::string::npos);
}

TEST_F(ConfigTest, RewriteDropsUnknownLinesAndKeepsValues) {
    // The file mixes a comment, an unknown key, a signed bare key and a last line with no line end
    // and no spaces around "=". Only known settings come back, each as "key = value".
    WriteBytes("config.cfg", Bytes("// comment\r\nscreenWidth = 800\r\nunknown = 1\r\n+fullScreen\r\nbloom=0"));
    config.Load("config.cfg");
    config.Save("config.cfg");
    const std::vector<uint8_t> saved = ReadBytes("config.cfg");
    const std::string text(saved.begin(), saved.end());
    EXPECT_EQ(KeysOf(text).size(), 32u);
    EXPECT_EQ(text.find("unknown"), std::string::npos);
    EXPECT_EQ(text.find("comment"), std::string::npos);
    EXPECT_NE(text.find("screenWidth = 800\r\n"), std::string::npos);
    EXPECT_NE(text.find("fullScreen = 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("bloom = 0\r\n"), std::string::npos);
}

TEST_F(ConfigTest, OverlongLinesAreSkippedAndReadingGoesOn) {
    LogCapture log;
    const std::string longValue(5000, '9');
    ReadText("screenWidth = " + longValue + "\nscreenHeight = 600\nfullScreen = 1" + std::string(1100, ' ') +
             "\ndistance = 300");
    EXPECT_EQ(g_Settings.screenWidth, 640);
    EXPECT_EQ(g_Settings.screenHeight, 600);
    EXPECT_EQ(g_Settings.fullScreen, 0);
    EXPECT_EQ(g_Settings.distance, 300);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("line 1 is longer"));
    EXPECT_TRUE(log.Contains("line 3 is longer"));
}

TEST_F(ConfigTest, LineOfTheBufferSizeStillCounts) {
    const std::string prefix = "distance = 5";
    // The line is exactly kMostConfigLineChars characters before the "\n", so a line of that
    // length is still read. kMostConfigLineChars must be at least the prefix's 12, or the
    // subtraction wraps.
    ReadText(prefix + std::string(kMostConfigLineChars - prefix.size(), ' ') + "\n");
    EXPECT_EQ(g_Settings.distance, 5);
}

TEST_F(ConfigTest, MultiValuedItemsApplyEachPartBySign) {
    CPRefPtr<RecordingDator> item(new RecordingDator);
    config.Register("list", item);
    for (const char* line : {"+list = 1;2", "-list = 3", "list = 4;"}) {
        config.ParseLine(line);
    }
    // The sign picks Add or Subtract for every part and no sign picks Set; a trailing ";" yields
    // an empty last part that is applied too.
    EXPECT_EQ(item->applied, (std::vector<std::string>{"add 1", "add 2", "sub 3", "set 4", "set "}));
}

TEST_F(ConfigTest, RegisterReplacesInPlaceAndReleaseItemsKeepsTheMap) {
    CPDator* width = config.Find("screenWidth");
    ASSERT_NE(width, nullptr);
    // The item has two references before ReleaseItems and one after, and keys stay findable, as
    // aniso shows.
    EXPECT_EQ(width->GetRefCount(), 2);
    config.ReleaseItems();
    EXPECT_EQ(width->GetRefCount(), 1);
    int32_t other = 77;
    config.Register("screenWidth", CPRefPtr<CPDator>(new CPDatorInt(&other)));
    // Registering over an existing key sends the old item to the garbage and keeps the key's place
    // in the saved order.
    EXPECT_TRUE(width->IsInGarbage());
    EXPECT_TRUE(config.Find("screenWidth")->Equals("77"));
    EXPECT_EQ(KeysOf(config.ToText()), std::vector<std::string>(std::begin(kSavedOrder), std::end(kSavedOrder)));
    // An item not registered again after ReleaseItems reports the base type name.
    EXPECT_STREQ(config.Find("aniso")->GetTypeName(), "CPDator");
}

TEST(ConfigInstance, PointerFollowsTheStore) {
    // GetConfig returns the live CPConfig only while it exists and null before and after; with no
    // fixture here, CollectGarbage runs by hand.
    EXPECT_EQ(GetConfig(), nullptr);
    {
        CPConfig config;
        EXPECT_EQ(GetConfig(), &config);
    }
    EXPECT_EQ(GetConfig(), nullptr);
    CollectGarbage();
}
