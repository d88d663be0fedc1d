#pragma once

#include <functional>
#include <memory>

#include "platform/PlatError.h"

namespace plat::audio {

// A rendered piece as it plays: what the music graph drives.
class MusicStream {
public:
    virtual ~MusicStream() = default;

    virtual double Duration() const = 0;
    // Plays from a time in seconds; ended is called once, from any thread,
    // when the last sample has been heard, unless Stop comes first.
    virtual void Start(double seconds, std::function<void()> ended) = 0;
    // Halts; after it returns, ended is not called for this start.
    virtual void Stop() = 0;
    // Seconds from the start of the piece.
    virtual double Position() const = 0;
    virtual void SetGain(float gain) = 0;
};

// Opens a path as a stream, or answers why it cannot.
using MusicStreamOpener = std::function<plat::HRESULT(const char* path, std::unique_ptr<MusicStream>& stream)>;

}  // namespace plat::audio
