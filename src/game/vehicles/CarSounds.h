#pragma once

#include "Sound/NSound.h"
#include "core/PRefPtr.h"
#include "platform/audio/SoundTypes.h"

// A car's looping sounds; an empty reference is skipped.
inline void StartLooping(const CPRefPtr<CNSound>& sound) {
    if (sound && !sound->IsPlaying()) {
        sound->Play(0, plat::audio::DSBPLAY_LOOPING);
    }
}

// True when the sound was playing.
inline bool StopPlaying(const CPRefPtr<CNSound>& sound) {
    if (!sound || !sound->IsPlaying()) {
        return false;
    }
    sound->Stop();
    return true;
}
