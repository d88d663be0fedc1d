/*
 * Fixed values the music graph shares with its callers: time as seconds in a double, the three
 * play states a graph reports, the event code and wait timeout used with its event queue, and the
 * failing statuses it returns.
 */
#pragma once

#include <cstdint>

#include "platform/PlatError.h"
#include "platform/audio/SoundTypes.h"

// Values of the music graph: its states, events and statuses.
namespace plat::audio {

using REFTIME = double;  // seconds
using OAFilterState = LONG;
using LONG_PTR = intptr_t;

// The states rise in order: Stopped, then Paused, then Running.
constexpr OAFilterState State_Stopped = 0;
constexpr OAFilterState State_Paused = 1;
constexpr OAFilterState State_Running = 2;

constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG INFINITE = -1;

constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240u);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = static_cast<HRESULT>(0x80040256u);

}  // namespace plat::audio
