#pragma once

#include "platform/audio/MusicTypes.h"

namespace plat::audio {

// The volume of a music graph in hundredths of a decibel, -10000..0.
class BasicAudio {
public:
    virtual ~BasicAudio() = default;
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;
};

}  // namespace plat::audio
