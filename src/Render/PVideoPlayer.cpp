/*
 * Plays a video file into a power-of-two texture that the texture manager shows under the player's
 * cache key, with its sound in a buffer of its own. Init makes the optional sound device;
 * OpenVideo then opens the stream, sizes the texture, fills the sound buffer and registers the
 * texture. Each Update advances the clock by the frame time and copies the latest due picture into
 * the texture.
 */
#include "Render/PVideoPlayer.h"

#include <cmath>
#include <cstring>

#include "Render/PTextureManager.h"
#include "Render/RenderDevice.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "platform/gfx/Device.h"

using namespace plat;
using namespace plat::gfx;

CPVideoPlayer::~CPVideoPlayer() { ReleaseStreams(); }

// Doubles from 2 while the side is still at most n, so an exact power gets the next one: 300 gives
// 512, 512 gives 1024; the cap at 1 << 30 stops the doubling from overflowing.
int32_t CPVideoPlayer::NextPowerOfTwo(int32_t n) {
    int32_t side = 2;
    while (side <= n && side < (1 << 30)) {
        side *= 2;
    }
    return side;
}

// The fourth power of the missing volume times -7000: 1 gives 0, 0.5 gives 0.0625 x -7000 = -437,
// 0 gives -7000.
int32_t CPVideoPlayer::VolumeFor(float soundVolume) {
    const float quiet = 1.0f - soundVolume;
    return static_cast<int32_t>(quiet * quiet * quiet * quiet * -7000.0f);
}

void CPVideoPlayer::Init(bool withSound) {
    if (!withSound) {
        return;
    }
    // On failure the device is dropped, so later videos open without sound.
    const HRESULT status = audio::DirectSoundCreate8(nullptr, soundDevice_);
    if (Failed(status)) {
        LogDXError(identity_.source, identity_.soundLine, status);
        soundDevice_.reset();
        return;
    }
    const CPKernel* kernel = GetKernel();
    soundDevice_->SetCooperativeLevel(kernel != nullptr ? kernel->GetMainWindow() : nullptr, audio::DSSCL_NORMAL);
}

void CPVideoPlayer::ReleaseStreams() {
    if (sound_) {
        sound_->Stop();
    }
    sound_.reset();
    soundDevice_.reset();
    stream_.reset();
    hasPending_ = false;
}

HRESULT CPVideoPlayer::OpenVideo(const std::string& name, bool withSound) {
    const std::string path = "Data\\Video\\" + name;
    HRESULT status = video::MediaStream::Open(path.c_str(), withSound && soundDevice_ != nullptr, stream_);
    if (Failed(status)) {
        LogDXError(identity_.source, identity_.openLine, status);
        return status;
    }
    width_ = stream_->GetWidth();
    height_ = stream_->GetHeight();
    // A texture that cannot be made leaves no stream, so Update does nothing.
    if (!MakeTexture(width_, height_)) {
        stream_.reset();
        return E_FAIL;
    }
    if (withSound) {
        MakeSound();
    }
    clock_ = 0.0;
    hasPending_ = false;
    ended_ = false;
    // The manager's entry is pointed at this texture, so whatever draws that entry shows the
    // video.
    CPTextureManager* textures = GetTextureManager();
    if (textures != nullptr) {
        const CPRefPtr<CPTexture> entry = textures->GetTexture(identity_.cacheKey);
        entry->SetName(identity_.textureName);
        entry->SetTexture(texture_.get());
    }
    return S_OK;
}

// Kept while the sides and the screen depth stay the same. Pictures are
// written as X8R8G8B8 whatever the depth: only 32-bit textures can be
// written here.
bool CPVideoPlayer::MakeTexture(int width, int height) {
    // Sides are powers of two: a 640 x 480 video gets 1024 x 512, and only the top-left width x
    // height is written.
    const auto sideX = static_cast<uint32_t>(NextPowerOfTwo(width));
    const auto sideY = static_cast<uint32_t>(NextPowerOfTwo(height));
    if (texture_ && textureWidth_ == sideX && textureHeight_ == sideY && textureDepth_ == g_Settings.screenBPP) {
        return true;
    }
    texture_.reset();
    Device* device = GetRenderDevice();
    Texture* texture = nullptr;
    const HRESULT status = device != nullptr ? device->CreateTexture(sideX, sideY, 1, 0, D3DFMT_X8R8G8B8,
                                                                     D3DPOOL_MANAGED, &texture, nullptr)
                                             : E_FAIL;
    if (Failed(status)) {
        LogDXError(identity_.source, identity_.textureLine, status);
        return false;
    }
    texture_.reset(texture);
    textureWidth_ = sideX;
    textureHeight_ = sideY;
    textureDepth_ = g_Settings.screenBPP;
    return true;
}

void CPVideoPlayer::MakeSound() {
    const std::vector<int16_t>& samples = stream_->GetSound();
    if (!soundDevice_ || samples.empty()) {
        return;
    }
    audio::DSBUFFERDESC desc;
    desc.dwSize = audio::DSBUFFERDESC_SIZE;
    desc.dwFlags = audio::DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = static_cast<audio::DWORD>(samples.size() * sizeof(int16_t));
    desc.lpwfxFormat = &stream_->GetSoundFormat();
    HRESULT status = soundDevice_->CreateSoundBuffer(desc, sound_);
    void* data = nullptr;
    audio::DWORD bytes = 0;
    if (Succeeded(status) && Succeeded(status = sound_->Lock(0, desc.dwBufferBytes, &data, &bytes, nullptr, nullptr, 0))) {
        std::memcpy(data, samples.data(), bytes);
        sound_->Unlock(data, bytes, nullptr, 0);
        status = sound_->SetVolume(VolumeFor(g_Settings.soundVolume));
    }
    // Any failed step (creation, lock or volume) is reported and leaves no buffer.
    if (Failed(status)) {
        LogDXError(identity_.source, identity_.volumeLine, status);
        sound_.reset();
    }
}

void CPVideoPlayer::ShowPicture(const video::Picture& picture) {
    D3DLOCKED_RECT locked{};
    if (!texture_ || Failed(texture_->LockRect(0, &locked, nullptr, 0))) {
        return;
    }
    // Each row copies width_ 32-bit pixels from the picture, where rows lie width_ apart, into the
    // texture at its pitch; the texels beyond stay as they were.
    const size_t rowBytes = static_cast<size_t>(width_) * sizeof(uint32_t);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), rowBytes);
    }
    texture_->UnlockRect(0);
}

bool CPVideoPlayer::Restart() {
    // Drops any read-ahead picture so the rewound stream's first picture is read next.
    clock_ = 0.0;
    hasPending_ = false;
    ended_ = false;
    if (sound_) {
        sound_->Stop();
        sound_->SetCurrentPosition(0);
        sound_->Play(0, 0, 0);
    }
    return stream_ != nullptr && Succeeded(stream_->Rewind());
}

bool CPVideoPlayer::Begin() {
    if (!CPTask::Begin()) {
        return false;
    }
    Restart();
    Update();
    return true;
}

void CPVideoPlayer::Update() {
    if (!stream_ || ended_) {
        return;
    }
    clock_ += DeltaTime;
    bool shown = false;
    video::Picture due;
    // Reads pictures until one is still in the future. When several are due in one frame only the
    // last is shown, so a slow frame skips pictures instead of falling behind, and a picture not
    // yet due stays pending for a later Update.
    for (;;) {
        if (!hasPending_) {
            hasPending_ = stream_->NextPicture(pending_);
        }
        if (!hasPending_) {
            // At the stream's end a looping player rewinds and starts over from clock 0; a failed
            // rewind, or no loop, ends it.
            ended_ = !loop_ || !Restart();
            break;
        }
        if (pending_.seconds > clock_) {
            break;
        }
        std::swap(due, pending_);
        hasPending_ = false;
        shown = true;
    }
    if (shown) {
        ShowPicture(due);
    }
}

void CPVideoPlayer::End() {
    if (sound_) {
        sound_->Stop();
    }
    CPTask::End();
}
