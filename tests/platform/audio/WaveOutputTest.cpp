#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "AudioTestSupport.h"
#include "platform/audio/SoundBuffer3D.h"

using namespace audiotest;

namespace {

constexpr int kRate = 22050;
constexpr size_t kWindow = kRate / 100;  // 10 ms
constexpr double kLoud = 0.01;

struct Window {
    double left = 0.0;
    double right = 0.0;
    double both = 0.0;  // root mean square of the two channels
    double peak = 0.0;
};

struct ToneRun {
    size_t first;
    size_t last;  // inclusive
};

// Writes what the mixer outputs to a wave file, for this process only:
// OpenAL reads its configuration when the first device opens.
std::string RouteOutputToWaveFile() {
    const std::string wave = std::string("wave_output_") + std::to_string(::getpid()) + ".wav";
    const std::string config = wave + ".conf";
    FILE* file = std::fopen(config.c_str(), "w");
    std::fprintf(file, "[general]\nchannels = stereo\nfrequency = %d\nhrtf = false\n[wave]\nfile = %s\n", kRate,
                 wave.c_str());
    std::fclose(file);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", config.c_str(), 1);
    return wave;
}

std::vector<float> ReadStereo(const std::string& path) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2 || info.samplerate != kRate) {
        ADD_FAILURE() << "the wave writer left no usable file: " << sf_strerror(file);
        if (file != nullptr) {
            sf_close(file);
        }
        return {};
    }
    std::vector<float> samples(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

std::vector<Window> Windows(const std::vector<float>& stereo) {
    std::vector<Window> windows(stereo.size() / 2 / kWindow);
    for (size_t w = 0; w < windows.size(); ++w) {
        Window& out = windows[w];
        for (size_t i = 0; i < kWindow; ++i) {
            const float l = stereo[(w * kWindow + i) * 2];
            const float r = stereo[(w * kWindow + i) * 2 + 1];
            out.left += l * l;
            out.right += r * r;
            out.peak = std::max({out.peak, static_cast<double>(std::fabs(l)), static_cast<double>(std::fabs(r))});
        }
        out.both = std::sqrt((out.left + out.right) / (2.0 * kWindow));
        out.left = std::sqrt(out.left / kWindow);
        out.right = std::sqrt(out.right / kWindow);
    }
    return windows;
}

std::vector<ToneRun> LoudRuns(const std::vector<Window>& windows) {
    std::vector<ToneRun> runs;
    for (size_t w = 0; w < windows.size(); ++w) {
        if (windows[w].both < kLoud) {
            continue;
        }
        if (!runs.empty() && runs.back().last + 1 == w) {
            runs.back().last = w;
        } else {
            runs.push_back({w, w});
        }
    }
    return runs;
}

// Mean of a value over the steady middle of a run.
double Steady(const std::vector<Window>& windows, const ToneRun& run, double Window::*value) {
    double sum = 0.0;
    const size_t first = run.first + 3;
    const size_t last = run.last - 3;
    for (size_t w = first; w <= last; ++w) {
        sum += windows[w].*value;
    }
    return sum / static_cast<double>(last - first + 1);
}

double ZeroCrossingHertz(const std::vector<float>& stereo, const ToneRun& run) {
    const size_t first = (run.first + 3) * kWindow;
    const size_t last = (run.last - 3) * kWindow;
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i) {
        crossings += (stereo[(i - 1) * 2] < 0.0f) != (stereo[i * 2] < 0.0f) ? 1 : 0;
    }
    return crossings / 2.0 * kRate / static_cast<double>(last - first);
}

void PlayFor(SoundBuffer& buffer, int ms) {
    ASSERT_EQ(buffer.Play(0, 0, DSBPLAY_LOOPING), plat::S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ASSERT_EQ(buffer.Stop(), plat::S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(WaveOutputTest, ToneIsWrittenAtItsVolumeAndPlaceAndStoppedBuffersAreSilent) {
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
        DS3DBUFFER params;
        params.dwSize = sizeof(DS3DBUFFER);
        placed3D->GetAllParameters(&params);
        params.vPosition = {4.0f, 0.0f, 0.0f};
        ASSERT_EQ(placed3D->SetAllParameters(&params, DS3D_IMMEDIATE), plat::S_OK);

        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        PlayFor(*plain, 400);
        ASSERT_EQ(plain->SetVolume(-600), plat::S_OK);
        PlayFor(*plain, 400);
        PlayFor(*placed, 400);
    }

    const std::vector<float> stereo = ReadStereo(wave);
    std::remove(wave.c_str());
    std::remove((wave + ".conf").c_str());
    const std::vector<Window> windows = Windows(stereo);
    const std::vector<ToneRun> runs = LoudRuns(windows);
    ASSERT_EQ(runs.size(), 3u);
    for (const ToneRun& run : runs) {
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
        const bool nearRun = std::any_of(runs.begin(), runs.end(), [w](const ToneRun& run) {
            return w + 2 >= run.first && w <= run.last + 2;
        });
        if (!nearRun) {
            ASSERT_LT(windows[w].peak, 1e-4) << "window " << w;
        }
    }
}

}  // namespace
