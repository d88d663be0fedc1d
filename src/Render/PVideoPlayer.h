#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/PTask.h"
#include "platform/audio/Device.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/gfx/Texture.h"
#include "platform/video/MediaStream.h"

// What the two video players share: a video file shown on one of the
// texture manager's video textures, with its sound. While it runs as a task
// it brings the video's pictures into its texture as their time comes, and
// starts again at the end when asked to loop.
class CPVideoPlayer : public CPTask {
public:
    // Which texture a player feeds and where its failures are reported.
    struct Identity {
        const char* source;       // of the DXError reports
        const char* cacheKey;     // the texture manager's entry
        const char* textureName;  // that entry's name while it shows the player's picture
        int soundLine;
        int openLine;
        int textureLine;
        int volumeLine;
    };

    explicit CPVideoPlayer(const Identity& identity) : identity_(identity) {}
    ~CPVideoPlayer() override;

    // 2 below 2, else the smallest power of two above n (512 gives 1024).
    static int32_t NextPowerOfTwo(int32_t n);
    // Hundredths of a decibel for a "soundVolume" of 0..1.
    static int32_t VolumeFor(float soundVolume);

    // Shows the first picture and starts the sound.
    bool Begin() override;
    // Moves on by the frame's time, showing the picture now due.
    void Update() override;
    // Stops the sound; the picture stays.
    void End() override;

    // Releases the stream and the sound; the picture texture stays. Not
    // named Release: that would take the place of the reference count's.
    void ReleaseStreams();

    void SetLoop(bool loop) { loop_ = loop; }
    bool HasEnded() const { return ended_; }
    plat::gfx::Texture* GetPicture() const { return texture_.get(); }
    uint32_t GetTextureWidth() const { return textureWidth_; }
    uint32_t GetTextureHeight() const { return textureHeight_; }
    const plat::audio::SoundBuffer* GetSound() const { return sound_.get(); }

protected:
    // The sound device, when the video is to be heard.
    void Init(bool withSound);
    // Opens "Data\Video\" + name and shows its pictures on the texture.
    plat::HRESULT OpenVideo(const std::string& name, bool withSound);

private:
    bool MakeTexture(int width, int height);
    void MakeSound();
    void ShowPicture(const plat::video::Picture& picture);
    bool Restart();

    Identity identity_;
    std::unique_ptr<plat::video::MediaStream> stream_;
    plat::gfx::Owned<plat::gfx::Texture> texture_;
    uint32_t textureWidth_ = 0;
    uint32_t textureHeight_ = 0;
    int32_t textureDepth_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<plat::audio::Device> soundDevice_;
    std::shared_ptr<plat::audio::SoundBuffer> sound_;
    plat::video::Picture pending_;
    bool hasPending_ = false;
    double clock_ = 0.0;
    bool ended_ = false;
    bool loop_ = false;
};
