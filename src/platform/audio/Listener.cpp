/*
 * Reads and writes the device's listener values on the listener's behalf. Each call first takes
 * any failure the mixer's Check injects and then checks the record; the values themselves live in
 * the Device.
 */
#include "platform/audio/Listener.h"

#include <cmath>

#include "platform/audio/AudioValues.h"
#include "platform/audio/Device.h"

namespace plat::audio {
namespace {

bool IsZero(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

bool InRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

bool IsValidListener(const DS3DLISTENER& p) {
    const bool vectors = IsFinite(p.vPosition) && IsFinite(p.vVelocity) && IsFinite(p.vOrientFront) &&
                         IsFinite(p.vOrientTop) && !IsZero(p.vOrientFront) && !IsZero(p.vOrientTop);
    // Orientation vectors must be non-zero, the distance factor positive, and rolloff and Doppler
    // factors within their ranges; InRange refuses NaN.
    return vectors && std::isfinite(p.flDistanceFactor) && p.flDistanceFactor > 0.0f &&
           InRange(p.flRolloffFactor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR) &&
           InRange(p.flDopplerFactor, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR);
}

}  // namespace

HRESULT Listener::GetAllParameters(DS3DLISTENER* params) const {
    if (const HRESULT fault = device_->GetMixer().Check(AudioCall::GetAllParameters); Failed(fault)) {
        return fault;
    }
    // Only the caller's size field is checked; the copy then overwrites the whole record with the
    // device's own.
    if (params == nullptr || params->dwSize != sizeof(DS3DLISTENER)) {
        return DSERR_INVALIDPARAM;
    }
    *params = device_->ListenerValues();
    return S_OK;
}

HRESULT Listener::SetAllParameters(const DS3DLISTENER* params, DWORD apply) {
    if (const HRESULT fault = device_->GetMixer().Check(AudioCall::SetAllParameters); Failed(fault)) {
        return fault;
    }
    // Immediate and deferred values both reach the device at once; larger apply values are
    // refused.
    if (params == nullptr || params->dwSize != sizeof(DS3DLISTENER) || apply > DS3D_DEFERRED ||
        !IsValidListener(*params)) {
        return DSERR_INVALIDPARAM;
    }
    device_->SetListenerValues(*params);
    return S_OK;
}

}  // namespace plat::audio
