/*
 * Forwards the 3D interface's calls to the buffer it keeps alive, which checks and stores the
 * values.
 */
#include "platform/audio/SoundBuffer3D.h"

#include "platform/audio/SoundBuffer.h"

namespace plat::audio {

HRESULT SoundBuffer3D::GetAllParameters(DS3DBUFFER* params) const { return buffer_->Get3D(params); }

HRESULT SoundBuffer3D::SetAllParameters(const DS3DBUFFER* params, DWORD apply) {
    return buffer_->Set3D(params, apply);
}

}  // namespace plat::audio
