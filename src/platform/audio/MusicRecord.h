#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/MusicTypes.h"

namespace plat::audio {

// What the recording music stream was asked to do; tests read it, fail
// renders and end the piece when they choose.
struct MusicRecord {
    // A listed path fails to render with its status; any other renders.
    std::map<std::string, HRESULT> failures;
    std::vector<std::string> rendered;
    double duration = 1.0;
    bool playing = false;
    double position = 0.0;
    float gain = 1.0f;
    std::function<void()> ended;

    // The playing piece reaches its end.
    void PlayToEnd() {
        playing = false;
        position = duration;
        std::function<void()> end = std::move(ended);
        ended = nullptr;
        if (end) {
            end();
        }
    }
};

}  // namespace plat::audio
