#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundTypes.h"

namespace plat::audio {

// One voice as the recording mixer keeps it; tests read and steer it.
struct RecordedVoice {
    WAVEFORMATEX format;
    bool spatial = false;
    bool released = false;
    // A duplicate plays the samples this voice holds; its own data stays
    // empty and its uploads land there.
    std::shared_ptr<RecordedVoice> samplesOf;
    std::vector<uint8_t> data;
    int uploads = 0;
    bool playing = false;
    bool looping = false;
    uint32_t position = 0;
    float gain = 1.0f;
    float pitch = 1.0f;
    DS3DBUFFER params;
    bool lost = false;
    // Restore answers DSERR_BUFFERLOST this many times before it succeeds.
    int restoreFailures = 0;
    int restores = 0;

    // A one-shot reaches its end: it stops at its start.
    void PlayToEnd() {
        playing = false;
        position = 0;
    }
};

// Everything the recording mixer was asked to do, and the failures a test
// wants from it.
struct AudioRecord {
    std::optional<WAVEFORMATEX> outputFormat;
    std::optional<DS3DLISTENER> listener;
    std::vector<std::shared_ptr<RecordedVoice>> voices;
    // Each listed call fails with its status until the entry is removed.
    std::map<AudioCall, HRESULT> failures;
    bool refuseVoices = false;
};

}  // namespace plat::audio
