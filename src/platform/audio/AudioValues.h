#pragma once

#include "platform/audio/SoundTypes.h"

namespace plat::audio {

// Linear gain of a level in hundredths of a decibel; the floor of the range
// (-10000) is silence.
float HundredthsToGain(LONG hundredths);

// True when the volume is inside DSBVOLUME_MIN..DSBVOLUME_MAX.
constexpr bool IsVolumeInRange(LONG hundredths) {
    return hundredths >= DSBVOLUME_MIN && hundredths <= DSBVOLUME_MAX;
}

// A PCM format the mixer can play: 8 or 16 bits, mono or stereo, a rate
// inside the frequency range and consistent block and byte rates.
bool IsPlayablePcm(const WAVEFORMATEX& format);

bool IsFinite(const D3DVECTOR& v);

// Left-handed (x right, y up, z ahead) to the mixer's right-handed axes.
constexpr D3DVECTOR ToRightHanded(const D3DVECTOR& v) { return {v.x, v.y, -v.z}; }

}  // namespace plat::audio
