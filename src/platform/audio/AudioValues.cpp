/*
 * Checks and converts sound values: levels to linear gain, wave formats and vectors.
 */
#include "platform/audio/AudioValues.h"

#include <cmath>

namespace plat::audio {

float HundredthsToGain(LONG hundredths) {
    if (hundredths <= DSBVOLUME_MIN) {
        return 0.0f;
    }
    // Hundredths of a decibel become amplitude as 10^(h/2000), so -2000 gives 0.1 and -600 about
    // 0.5.
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

bool IsPlayablePcm(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    if (format.nChannels != 1 && format.nChannels != 2) {
        return false;
    }
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) {
        return false;
    }
    if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX) {
        return false;
    }
    // For 16-bit stereo at 44100 this is 4 bytes, and the byte rate must then be 176400.
    const DWORD blockAlign = format.nChannels * format.wBitsPerSample / 8u;
    return format.nBlockAlign == blockAlign && format.nAvgBytesPerSec == blockAlign * format.nSamplesPerSec;
}

bool IsFinite(const D3DVECTOR& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace plat::audio
