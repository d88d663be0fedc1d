#pragma once

#include "platform/audio/MusicTypes.h"

namespace plat::audio {

// The events of a music graph: EC_COMPLETE once each time the piece plays
// to its end.
class MediaEvent {
public:
    virtual ~MediaEvent() = default;
    // Takes the oldest event, waiting up to timeoutMs (INFINITE: for ever);
    // E_ABORT when none came.
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

}  // namespace plat::audio
