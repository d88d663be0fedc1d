/*
 * Checks that each small format's reader refuses a file one byte past its size budget without
 * reading it. Each case writes a well-formed start, extends the file with resize_file to limit + 1
 * bytes, and then runs the case's read function under an AllocationWatch and a LogCapture. A
 * refused read must return false, make no single allocation of 1 MiB or more, and log both "is
 * damaged" and "larger than". TearDown collects garbage and resets settings, so objects and
 * globals left by one format do not reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "Input/NInput.h"
#include "Render/PTexture.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"
#include "core/Budgets.h"
#include "core/PConfig.h"
#include "core/PFileReader.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelFile.h"
#include "platform/gfxx/TextureFromMemory.h"
#include "support/AllocationWatch.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

// A small format's file that starts well and then runs one byte past the
// largest its kind can be; the reader must refuse it unread.
struct OversizedCase {
    const char* label;
    const char* file;
    // The opening text only; resize_file fills the rest of the file with zero bytes, and an empty
    // start leaves the whole file zeros.
    const char* start;
    // A budget constant; the file is made limit + 1 bytes, the smallest size the reader must
    // refuse.
    uint64_t limit;
    // True when the reader took the file.
    std::function<bool()> read;
};

void PrintTo(const OversizedCase& c, std::ostream* out) { *out << c.label; }

class OversizedFileTest : public ::testing::TestWithParam<OversizedCase> {
protected:
    void TearDown() override {
        CollectGarbage();
        ResetSettings();
    }

    ScratchFolder folder;
    LogCapture log;
};

TEST_P(OversizedFileTest, IsRefusedAsDamagedBeforeItIsRead) {
    const OversizedCase& c = GetParam();
    WriteBytes(c.file, Bytes(c.start));
    // For a budget of L bytes the file becomes L + 1 bytes, just past what the reader may accept.
    std::filesystem::resize_file(c.file, c.limit + 1);
    // The watch starts after the file is written, so only the reader's own allocations are
    // measured.
    const AllocationWatch watch;
    EXPECT_FALSE(c.read());
    // Any single allocation of 1 << 20 = 1,048,576 bytes or more fails the case, which catches a
    // buffer sized to the file.
    EXPECT_LT(watch.Largest(), size_t{1} << 20) << c.file;
    EXPECT_TRUE(log.Contains("is damaged")) << c.file;
    EXPECT_TRUE(log.Contains("larger than")) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OversizedFileTest,
    ::testing::Values(
        OversizedCase{"Settings", "config.cfg", "screenWidth = 800\r\n", kMostConfigFileBytes,
                      [] {
                          CPConfig config;
                          config.Load("config.cfg");
                          // Success is judged by the effect: the 800 from the file's first line
                          // reaching g_Settings.
                          return g_Settings.screenWidth == 800;
                      }},
        OversizedCase{"Bindings", "Actions.cfg", "go;Go;W;false\r\n", kMostActionsFileBytes,
                      [] {
                          CPRefPtr<CNInput> input(new CNInput);
                          return plat::Succeeded(input->LoadActions(CNInput::kActionsFile));
                      }},
        OversizedCase{"Strings", "data/strings.txt", "hello~Hello\r\n", kMostStringsFileBytes,
                      [] {
                          CPGameData data;
                          data.LoadStrings();
                          // The string loaded only if the "hello" line was parsed.
                          return data.GetString("hello") == "Hello";
                      }},
        OversizedCase{"Level", "data/levels/level1.lvl", "", kMostLevelFileBytes,
                      [] {
                          CPFileReader reader(LevelFilePath("level1"));
                          LevelFileData data;
                          // Counts as taken if parsing succeeded or the reader holds any bytes, so
                          // a reader that loads the oversized file but fails to parse it still
                          // fails the case.
                          return ReadLevelFile(reader, data) || reader.GetLength() > 0;
                      }},
        OversizedCase{"Texture", "data/textures/big.tga", "", kMostPictureFileBytes,
                      [] {
                          const CPRefPtr<CPTexture> texture(new CPTexture);
                          return texture->Load("big.tga");
                      }},
        OversizedCase{"Wave", "data/sounds/big.wav", "", kMostWaveFileBytes,
                      [] {
                          const CPRefPtr<CNSound> sound(new CNSound(nullptr, "Data\\Sounds\\big.wav", 0));
                          return sound->IsLoaded();
                      }},
        OversizedCase{"SoundList", "data/sounds/sounds.dat", "tick;tick.wav\r\n", kMostSoundListFileBytes,
                      [] {
                          // The shared master volume is saved before Init and restored after it,
                          // so later tests see the same value whatever Init leaves behind.
                          const float volume = CNSound::GetMasterVolume();
                          CNAudio bank;
                          bank.Init(nullptr);
                          CNSound::SetMasterVolume(volume);
                          // Taken only if the list's "tick" entry was registered.
                          return bank.GetNamedSounds().count("tick") > 0;
                      }}),
    [](const ::testing::TestParamInfo<OversizedCase>& info) { return std::string(info.param.label); });

}  // namespace
