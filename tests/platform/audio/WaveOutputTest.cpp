/*
 * Plays a looping 440 Hz tone three times while OpenAL writes its mix to a wave file, then reads
 * the file back and checks the tone's pitch, a 6 dB volume drop, the right-channel lean of a
 * buffer placed to the right, and silence everywhere else. It runs in its own process because the
 * output route is set through environment variables that are read when the first device opens.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AudioTestSupport.h"
#include "WaveOutput.h"
#include "platform/audio/SoundBuffer3D.h"
#include "support/OwnProcess.h"

using namespace audiotest;
using namespace waveoutput;

namespace {

// Waiting on the file's growth rather than the clock keeps each play about ms long in the output;
// the 300 ms after the stop leaves about 30 silent windows, so LoudRuns sees each play as its own
// run.
void PlayFor(const std::string& wave, SoundBuffer& buffer, int ms) {
    ASSERT_EQ(buffer.Play(0, 0, DSBPLAY_LOOPING), plat::S_OK);
    WaitForOutput(wave, ms);
    ASSERT_EQ(buffer.Stop(), plat::S_OK);
    WaitForOutput(wave, 300);
}

TEST(WaveOutputTest, ToneIsWrittenAtItsVolumeAndPlaceAndStoppedBuffersAreSilent) {
    RunInOwnProcess([] {
        const std::string wave = RouteOutputToWaveFile();
        {
            std::shared_ptr<Device> device;
            ASSERT_EQ(DirectSoundCreate8(nullptr, device), plat::S_OK);
            // Half a second of 440 Hz is 220 whole periods: it loops cleanly.
            const std::vector<int16_t> tone = Tone(440.0, kRate, 0.5, 0.5);
            const DWORD bytes = static_cast<DWORD>(tone.size() * sizeof(int16_t));
            const WAVEFORMATEX format = Pcm(1, 16, kRate);
            std::shared_ptr<SoundBuffer> plain;
            std::shared_ptr<SoundBuffer> placed;
            ASSERT_EQ(device->CreateSoundBuffer(Desc(&format, bytes, kControls), plain), plat::S_OK);
            ASSERT_EQ(device->CreateSoundBuffer(Desc(&format, bytes, kControls | DSBCAPS_CTRL3D), placed), plat::S_OK);
            ASSERT_EQ(Fill(*plain, tone.data(), bytes), plat::S_OK);
            ASSERT_EQ(Fill(*placed, tone.data(), bytes), plat::S_OK);

            // Four units to the right of a listener at the origin facing +z.
            std::shared_ptr<SoundBuffer3D> placed3D;
            ASSERT_EQ(placed->QueryInterface(placed3D), plat::S_OK);
            // dwSize is set before the read, and only the position is changed afterwards, so the
            // other 3D parameters keep the values the buffer already had.
            DS3DBUFFER params;
            params.dwSize = sizeof(DS3DBUFFER);
            placed3D->GetAllParameters(&params);
            params.vPosition = {4.0f, 0.0f, 0.0f};
            ASSERT_EQ(placed3D->SetAllParameters(&params, DS3D_IMMEDIATE), plat::S_OK);

            WaitForOutput(wave, 200);
            PlayFor(wave, *plain, 400);
            // The volume is in hundredths of a decibel: -600 scales the amplitude by 10^(-0.3),
            // about 0.501, so 20 log10(full / lowered) comes out near 6.
            ASSERT_EQ(plain->SetVolume(-600), plat::S_OK);
            PlayFor(wave, *plain, 400);
            PlayFor(wave, *placed, 400);
        }

        const std::vector<float> stereo = ReadStereo(wave);
        std::remove(wave.c_str());
        std::remove((wave + ".conf").c_str());
        const std::vector<Window> windows = Windows(stereo);
        const std::vector<ToneRun> runs = LoudRuns(windows);
        ASSERT_EQ(runs.size(), 3u);
        for (const ToneRun& run : runs) {
            // More than 20 windows (200 ms) per run also keeps the trimmed range of Steady and
            // ZeroCrossingHertz, first + 3 to last - 3, from being empty.
            ASSERT_GT(run.last - run.first, 20u);
        }

        EXPECT_NEAR(ZeroCrossingHertz(stereo, runs[0]), 440.0, 5.0);
        const double full = Steady(windows, runs[0], &Window::both);
        const double lowered = Steady(windows, runs[1], &Window::both);
        EXPECT_NEAR(20.0 * std::log10(full / lowered), 6.0, 0.3);
        // Placed on the right: the right channel carries it.
        EXPECT_GT(Steady(windows, runs[2], &Window::right), 2.0 * Steady(windows, runs[2], &Window::left));

        // Between and after the plays, once the last mixed block is out, the
        // output is silent.
        for (size_t w = 0; w < windows.size(); ++w) {
            // A window within two of a run is excused. The test is written as w + 2 >= first so
            // that no unsigned value goes below zero; a run over windows 20..60 excuses windows
            // 18..62.
            const bool nearRun = std::any_of(runs.begin(), runs.end(), [w](const ToneRun& run) {
                return w + 2 >= run.first && w <= run.last + 2;
            });
            if (!nearRun) {
                ASSERT_LT(windows[w].peak, 1e-4) << "window " << w;
            }
        }
    });
}

}  // namespace
