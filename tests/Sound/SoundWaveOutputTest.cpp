/*
 * Plays a named sound and then a short piece of music through the game's own audio classes, with
 * the output routed to a wave file, and measures that file. Everything runs in its own process
 * with a scratch folder, tone files and a sound list. A command-reading script is registered so
 * the end of the music can be seen as a command. After each stage the test waits for the output to
 * settle. The recorded stereo is then cut into windows, the loud runs are found, and their lengths
 * and pitch are checked against the tones that were written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "core/Settings.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/WaveOutput.h"
#include "script/PScriptManager.h"
#include "support/ScratchFolder.h"
#include "support/OwnProcess.h"
#include "support/ScriptRun.h"
#include "support/WaveBytes.h"

using namespace waveoutput;

namespace {

// The run lengths are compared with seconds × 100 windows, so 0.3 s expects about 30 windows and
// 0.2 s about 20.
constexpr double kSoundSeconds = 0.3;
constexpr double kMusicSeconds = 0.2;

// A 440 Hz tone at half amplitude, stored as 16-bit mono samples inside a RIFF wave.
std::string ToneWave(double seconds) {
    const std::vector<int16_t> tone = audiotest::Tone(440.0, kRate, seconds, 0.5);
    const std::string samples(reinterpret_cast<const char*>(tone.data()), tone.size() * sizeof(int16_t));
    return wavebytes::Riff(wavebytes::Fmt(1, 16, kRate) + wavebytes::Chunk("data", samples));
}

// A run holds its first and last window inclusively, hence the +1: windows 5 to 34 make 30.
size_t Length(const ToneRun& run) { return run.last - run.first + 1; }

TEST(SoundWaveOutputTest, NamedSoundAndAShortPieceOfMusicPlayToTheirEndAtTheirPitch) {
    RunInOwnProcess([] {
        ScratchFolder folder;
        const std::string output = RouteOutputToWaveFile();
        WriteBytes("data/sounds/tone.wav", Bytes(ToneWave(kSoundSeconds)));
        WriteBytes("data/sounds/sounds.dat", Bytes("tone;tone.wav\r\n"));
        std::filesystem::create_directories("data/music");
        ASSERT_TRUE(
            audiotest::WriteTone("data/music/piece.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kMusicSeconds));
        g_Settings.soundVolume = 1.0f;
        g_Settings.musicVolume = 1.0f;
        std::string seen;
        {
            CPScriptManager scripts;
            const CPRefPtr<CPLuaScript> main = StartTestScript("main", kCommandReader);
            scripts.AddScript(main, {});
            const CPRefPtr<CPMusic> music(new CPMusic);
            CNAudio bank;
            ASSERT_EQ(bank.Init(nullptr), plat::S_OK);
            bank.PlaceListener();
            // Waiting before, between and after the tones keeps quiet output between them, so the
            // two tones come out as two separate loud runs.
            WaitForOutput(output, 300);

            bank.PlaySound("tone");
            ASSERT_TRUE(audiotest::WaitFor([&] { return !bank.GetSound("tone")->IsPlaying(); }));
            WaitForOutput(output, 300);
            music->Play("piece.wav", false);
            ASSERT_TRUE(music->Begin());
            // The music only advances and notices its end when Update is called, so the wait has
            // to drive it.
            ASSERT_TRUE(audiotest::WaitFor([&] {
                music->Update();
                return !music->IsPlaying();
            }));
            WaitForOutput(output, 300);
            // One script pass lets main read the command sent when the music ended, which leaves
            // "stop_music(piece.wav);" in seen.
            main->Update();
            seen = ScriptGlobal(*main, "seen");
            bank.ReleaseSounds();
        }
        // Garbage collection and the settings reset run only after the inner block has released
        // the bank, music and scripts.
        CollectGarbage();
        ResetSettings();
        EXPECT_EQ(seen, "stop_music(piece.wav);");

        const std::vector<float> stereo = ReadStereo(output);
        std::remove(output.c_str());
        const std::vector<ToneRun> runs = LoudRuns(Windows(stereo));
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_NEAR(static_cast<double>(Length(runs[0])), kSoundSeconds * 100.0, 3.0);
        EXPECT_NEAR(static_cast<double>(Length(runs[1])), kMusicSeconds * 100.0, 3.0);
        for (const ToneRun& run : runs) {
            // Both runs must sit within 5 Hz of the 440 Hz the tones were written at.
            EXPECT_NEAR(ZeroCrossingHertz(stereo, run), 440.0, 5.0);
        }
    });
}

}  // namespace
