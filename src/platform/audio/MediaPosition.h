#pragma once

#include "platform/audio/MusicTypes.h"

namespace plat::audio {

// The play position of a music graph, in seconds.
class MediaPosition {
public:
    virtual ~MediaPosition() = default;
    virtual HRESULT put_CurrentPosition(REFTIME position) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* position) = 0;
    virtual HRESULT get_Duration(REFTIME* duration) = 0;
};

}  // namespace plat::audio
