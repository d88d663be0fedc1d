#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Budgets.h"
#include "platform/PlatError.h"
#include "platform/audio/SoundTypes.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace plat::video {

// One picture of a video: when it is shown, and its pixels as X8R8G8B8,
// top row first.
struct Picture {
    double seconds = 0.0;
    std::vector<uint32_t> pixels;
};

// A video file opened for reading through FFmpeg: its first video stream
// decoded picture by picture, and on request its first sound stream decoded
// whole into 16-bit samples. Only plain files are opened, never other
// protocols.
class MediaStream {
public:

    // The file at a game path (either separator, names matched ignoring
    // case). VFW_E_NOT_FOUND when there is no such file, VFW_E_UNKNOWN_FILE_TYPE
    // when it holds no video that can be decoded, or one larger than
    // kMostVideoSidePixels (refused, with a log line, before a picture is made).
    static HRESULT Open(const char* path, bool withSound, std::unique_ptr<MediaStream>& stream);

    ~MediaStream();
    MediaStream(const MediaStream&) = delete;
    MediaStream& operator=(const MediaStream&) = delete;

    int GetWidth() const;
    int GetHeight() const;
    // The next picture in showing order; false after the last.
    bool NextPicture(Picture& picture);
    // Back to the first picture.
    HRESULT Rewind();

    // The sound track (empty without one, when not asked for, or when too
    // long).
    const audio::WAVEFORMATEX& GetSoundFormat() const { return soundFormat_; }
    const std::vector<int16_t>& GetSound() const { return sound_; }

private:
    MediaStream() = default;

    HRESULT OpenVideo(const char* path);
    bool FindStreamInfo();
    void DecodeSound(const char* path);
    // The sound stream at index decoded into the track; false, the track
    // cut short, once it would grow past what a video's may hold.
    bool DecodeTrack(AVCodecContext& sound, int index);
    void SetSoundFormat(int channels, int rate);
    bool ReceivePicture(Picture& picture);
    // False, taking nothing, when the frame would make the track too long.
    bool TakeSound(const AVFrame& frame);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    int videoIndex_ = -1;
    SwsContext* scaler_ = nullptr;
    // The picture size fixed at opening; every picture is scaled to it, even
    // when the stream changes size on the way.
    int width_ = 0;
    int height_ = 0;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool draining_ = false;
    audio::WAVEFORMATEX soundFormat_{};
    std::vector<int16_t> sound_;
};

}  // namespace plat::video
