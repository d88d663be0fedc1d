#pragma once

#include <cstdint>

#include "platform/PlatError.h"

// Records, flags and statuses of the sound device, its buffers and its 3D
// listener, with the names and values the game's sound code uses.
namespace plat::audio {

using DWORD = uint32_t;
using LONG = int32_t;
using WORD = uint16_t;

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}

// 3D algorithms a buffer may ask for. The mixer renders every 3D buffer the
// same way; the choice is kept for the caller only.
constexpr GUID GUID_NULL = {};
constexpr GUID DS3DALG_NO_VIRTUALIZATION = {0x41550001u, 0, 0, {}};
constexpr GUID DS3DALG_HRTF_FULL = {0x41550002u, 0, 0, {}};
constexpr GUID DS3DALG_HRTF_LIGHT = {0x41550003u, 0, 0, {}};

constexpr WORD WAVE_FORMAT_PCM = 1;

// The wave format record: 18 bytes, followed by cbSize extra format bytes.
// Packed to 2, so its 32-bit fields may sit misaligned: read them as values,
// never bind one to a reference (std::min, std::max, const T& parameters).
#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr DWORD DSBCAPS_STATIC = 0x02;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x04;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x08;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

constexpr DWORD DSBPLAY_LOOPING = 0x01;

constexpr DWORD DSBSTATUS_PLAYING = 0x01;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x02;
constexpr DWORD DSBSTATUS_LOOPING = 0x04;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x01;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x02;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// The buffer description. Its size field holds 36, the size of the record
// in the 32-bit layout the callers know, whatever our own layout is.
constexpr DWORD DSBUFFERDESC_SIZE = 36;
struct DSBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
    GUID guid3DAlgorithm = GUID_NULL;
};

struct D3DVECTOR {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

constexpr bool operator==(const D3DVECTOR& a, const D3DVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;

constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;

constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
constexpr DWORD DS3D_MINCONEANGLE = 0;
constexpr DWORD DS3D_MAXCONEANGLE = 360;
constexpr float DS3D_MINROLLOFFFACTOR = 0.0f;
constexpr float DS3D_MAXROLLOFFFACTOR = 10.0f;
constexpr float DS3D_MINDOPPLERFACTOR = 0.0f;
constexpr float DS3D_MAXDOPPLERFACTOR = 10.0f;

// All 3D values of one buffer (64 bytes, the size its size field holds).
struct DS3DBUFFER {
    DWORD dwSize = 0;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    DWORD dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    D3DVECTOR vConeOrientation = {0.0f, 0.0f, 1.0f};
    LONG lConeOutsideVolume = DSBVOLUME_MAX;
    float flMinDistance = DS3D_DEFAULTMINDISTANCE;
    float flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD dwMode = DS3DMODE_NORMAL;
};
static_assert(sizeof(DS3DBUFFER) == 64);

// All values of the 3D listener (64 bytes).
struct DS3DLISTENER {
    DWORD dwSize = 0;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront = {0.0f, 0.0f, 1.0f};
    D3DVECTOR vOrientTop = {0.0f, 1.0f, 0.0f};
    float flDistanceFactor = 1.0f;
    float flRolloffFactor = 1.0f;
    float flDopplerFactor = 1.0f;
};
static_assert(sizeof(DS3DLISTENER) == 64);

// Statuses of the sound device and its buffers.
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;

// "Not initialised": what a wave file answers when no file is open.
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

}  // namespace plat::audio
