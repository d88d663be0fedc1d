#pragma once

#include <memory>

#include "platform/audio/SoundTypes.h"

namespace plat::audio {

class SoundBuffer;

// The 3D control of a mono secondary buffer; keeps its buffer alive.
// Coordinates are left-handed: x right, y up, z ahead.
class SoundBuffer3D {
public:
    explicit SoundBuffer3D(std::shared_ptr<SoundBuffer> buffer) : buffer_(std::move(buffer)) {}

    // The record's size field must hold sizeof(DS3DBUFFER).
    HRESULT GetAllParameters(DS3DBUFFER* params) const;
    HRESULT SetAllParameters(const DS3DBUFFER* params, DWORD apply);

private:
    std::shared_ptr<SoundBuffer> buffer_;
};

}  // namespace plat::audio
