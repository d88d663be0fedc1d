#pragma once

#include "platform/audio/MusicTypes.h"

namespace plat::audio {

// Runs and stops a music graph.
class MediaControl {
public:
    virtual ~MediaControl() = default;
    // Starts playing from the current position; done when it returns.
    virtual HRESULT Run() = 0;
    // Stops where it is.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;
};

}  // namespace plat::audio
