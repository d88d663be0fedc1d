#pragma once

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/Device.h"
#include "platform/audio/SoundBuffer.h"

namespace audiotest {

using namespace plat::audio;

inline WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return format;
}

inline DSBUFFERDESC Desc(const WAVEFORMATEX* format, DWORD bytes, DWORD flags) {
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC_SIZE;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    return desc;
}

constexpr DWORD kControls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;

// A 16-bit mono sine of whole periods, so that it loops without a click.
inline std::vector<int16_t> Tone(double hertz, DWORD rate, double seconds, double amplitude) {
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hertz * i / rate));
    }
    return samples;
}

// Writes a short mono tone in a container libsndfile knows; false when it
// cannot write that kind.
inline bool WriteTone(const std::string& path, int format, int rate, double seconds) {
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    std::vector<int16_t> tone = Tone(440.0, static_cast<DWORD>(rate), seconds, 0.5);
    sf_writef_short(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);
    return true;
}

// Copies bytes into the whole buffer through a lock.
inline plat::HRESULT Fill(SoundBuffer& buffer, const void* bytes, DWORD size) {
    void* audio = nullptr;
    DWORD locked = 0;
    const plat::HRESULT status = buffer.Lock(0, 0, &audio, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    if (plat::Failed(status)) {
        return status;
    }
    std::memcpy(audio, bytes, std::min(size, locked));
    return buffer.Unlock(audio, locked, nullptr, 0);
}

// Waits for something the mixer thread brings about; false after a
// generous bound so that a fault fails the test instead of hanging it.
inline bool WaitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline DWORD Status(const SoundBuffer& buffer) {
    DWORD status = 0xFFFFFFFFu;
    buffer.GetStatus(&status);
    return status;
}

inline DWORD PlayPosition(const SoundBuffer& buffer) {
    DWORD play = 0xFFFFFFFFu;
    buffer.GetCurrentPosition(&play, nullptr);
    return play;
}

}  // namespace audiotest
