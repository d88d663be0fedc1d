#pragma once

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// What the mixer wrote through OpenAL's wave-file output, read back and cut
// into 10 ms windows.
namespace waveoutput {

constexpr int kRate = 22050;
constexpr size_t kWindow = kRate / 100;  // 10 ms
constexpr double kLoud = 0.01;
// Stereo 16-bit frames, as the output is configured below.
constexpr off_t kFrameBytes = 4;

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
inline std::string RouteOutputToWaveFile() {
    const std::string wave = std::string("wave_output_") + std::to_string(::getpid()) + ".wav";
    const std::string config = wave + ".conf";
    FILE* file = std::fopen(config.c_str(), "w");
    std::fprintf(file, "[general]\nchannels = stereo\nsample-type = int16\nfrequency = %d\nhrtf = false\n[wave]\nfile = %s\n", kRate,
                 wave.c_str());
    std::fclose(file);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", config.c_str(), 1);
    return wave;
}

inline off_t FileBytes(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

// Waits until the mixer has written this many more milliseconds of output.
// The writer keeps the wall clock's pace only on an idle machine; on a busy
// one it falls behind and catches up, so a test that sleeps instead may see
// two plays mixed with no silence between them. The writer is stuck when
// its file stops growing, however long the whole wait has taken.
inline void WaitForOutput(const std::string& path, int ms) {
    off_t written = FileBytes(path);
    const off_t target = written + off_t{kRate} * ms / 1000 * kFrameBytes;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (written < target) {
        const off_t now = FileBytes(path);
        if (now != written) {
            written = now;
            giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        } else if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the wave writer wrote nothing for 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline std::vector<float> ReadStereo(const std::string& path) {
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

inline std::vector<Window> Windows(const std::vector<float>& stereo) {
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

inline std::vector<ToneRun> LoudRuns(const std::vector<Window>& windows) {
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
inline double Steady(const std::vector<Window>& windows, const ToneRun& run, double Window::*value) {
    double sum = 0.0;
    const size_t first = run.first + 3;
    const size_t last = run.last - 3;
    for (size_t w = first; w <= last; ++w) {
        sum += windows[w].*value;
    }
    return sum / static_cast<double>(last - first + 1);
}

inline double ZeroCrossingHertz(const std::vector<float>& stereo, const ToneRun& run) {
    const size_t first = (run.first + 3) * kWindow;
    const size_t last = (run.last - 3) * kWindow;
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i) {
        crossings += (stereo[(i - 1) * 2] < 0.0f) != (stereo[i * 2] < 0.0f) ? 1 : 0;
    }
    return crossings / 2.0 * kRate / static_cast<double>(last - first);
}

}  // namespace waveoutput
