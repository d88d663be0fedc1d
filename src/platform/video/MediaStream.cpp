/*
 * Opens a video file through a read door and decodes it with FFmpeg calls loaded at run time. Open
 * resolves the path and has the demuxer take the door's file. OpenVideo then checks picture sizes
 * before and after probing and opens a decoder for the best video stream. It also allocates the
 * frame and packet that both the picture path and the sound path use, so it must run before
 * DecodeSound. DecodeSound reads the whole file once for its sound and rewinds; NextPicture then
 * pulls packets, feeds the video ones to the decoder and hands out pictures scaled to the size
 * fixed at opening.
 */
#include "platform/video/MediaStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "core/TextUtils.h"
#include "platform/audio/MusicTypes.h"
#include "platform/video/FfmpegLibrary.h"

namespace plat::video {
namespace {

// Valid once a stream has opened: no stream opens without the library.
const FfmpegLibrary& Ff() { return *FfmpegLibrary::Get(); }

// Decoders make no picture larger than a video may be, whatever their
// data says on the way.
AVDictionary* DecoderOptions() {
    AVDictionary* options = nullptr;
    // The limit counts pixels, not sides: a square with kMostVideoSidePixels on each side is the
    // largest area allowed. A long thin picture may still pass here; FitsPicture catches it by
    // checking each side.
    Ff().av_dict_set(&options, "max_pixels", std::to_string(kMostVideoSidePixels * kMostVideoSidePixels).c_str(), 0);
    return options;
}

AVCodecContext* OpenDecoder(const AVStream& stream) {
    const AVCodec* codec = Ff().avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr) {
        return nullptr;
    }
    AVCodecContext* context = Ff().avcodec_alloc_context3(codec);
    AVDictionary* options = DecoderOptions();
    // avcodec_open2 may leave unused entries in options, so the dictionary is freed below whether
    // or not opening succeeded. Freeing the context sets it to null, which is what the caller gets
    // on failure.
    if (context == nullptr || Ff().avcodec_parameters_to_context(context, stream.codecpar) < 0 ||
        Ff().avcodec_open2(context, codec, &options) < 0) {
        Ff().avcodec_free_context(&context);
    }
    Ff().av_dict_free(&options);
    return context;
}

bool FitsPicture(int width, int height) {
    return width <= kMostVideoSidePixels && height <= kMostVideoSidePixels;
}

// A header may promise a size before anything is decoded.
bool StreamsFitPicture(const AVFormatContext& format, const char* path) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters& stream = *format.streams[i]->codecpar;
        // Only video streams are checked. A stream whose header gives no size yet (0 x 0) passes
        // here and is checked again after probing.
        if (stream.codec_type == AVMEDIA_TYPE_VIDEO && !FitsPicture(stream.width, stream.height)) {
            LogMessage(GetLogStream(), 0, "Video %s is damaged: %d x %d pictures, larger than a video can be (%d)",
                       ClipForLog(path).c_str(), stream.width, stream.height, kMostVideoSidePixels);
            return false;
        }
    }
    return true;
}

// One sample of any packed or planar format as a float in -1..1.
// Decoders do not promise aligned sample buffers.
template <typename T>
T Load(const uint8_t* base, int index) {
    T value;
    std::memcpy(&value, base + static_cast<size_t>(index) * sizeof(T), sizeof(T));
    return value;
}

float SampleAt(const AVFrame& frame, AVSampleFormat format, int channel, int index) {
    const int channels = frame.ch_layout.nb_channels;
    const bool planar = Ff().av_sample_fmt_is_planar(format) != 0;
    const uint8_t* base = planar ? frame.extended_data[channel] : frame.extended_data[0];
    // Planar audio keeps each channel in its own plane, so the index is used as it is. Packed
    // audio interleaves channels, so in stereo, sample 3 of channel 1 sits at 3 * 2 + 1 = 7.
    const int at = planar ? index : index * channels + channel;
    // A planar format's packed counterpart has the same sample type, so one switch serves both
    // layouts. Formats not listed, such as 64-bit integers, read as silence.
    switch (Ff().av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            // Unsigned 8-bit samples centre on 128: 0 gives -1 and 255 gives about 0.992.
            return (static_cast<float>(base[at]) - 128.0f) / 128.0f;
        case AV_SAMPLE_FMT_S16:
            return static_cast<float>(Load<int16_t>(base, at)) / 32768.0f;
        case AV_SAMPLE_FMT_S32:
            return static_cast<float>(Load<int32_t>(base, at)) / 2147483648.0f;
        case AV_SAMPLE_FMT_FLT:
            return Load<float>(base, at);
        case AV_SAMPLE_FMT_DBL:
            return static_cast<float>(Load<double>(base, at));
        default:
            return 0.0f;
    }
}

// The samples of every channel that the stream's header says it holds; 0
// when it does not say. (The file's own length is no measure: a long video
// may carry a short sound.)
double PromisedSamples(const AVStream& stream, const AVCodecContext& sound) {
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0) {
        return 0.0;
    }
    // Duration in time-base units times seconds per unit gives seconds. For example, 90000 units
    // of 1/90000 at 44100 Hz stereo promise 1 x 44100 x 2 = 88200 samples.
    return static_cast<double>(stream.duration) * av_q2d(stream.time_base) * sound.sample_rate *
           sound.ch_layout.nb_channels;
}

int16_t ToShort(float value) {
    // Non-finite input becomes silence. Scaling by 32767 maps -1 to -32767, so the result never
    // reaches -32768.
    const float scaled = std::clamp(std::isfinite(value) ? value : 0.0f, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lround(scaled));
}

}  // namespace

HRESULT MediaStream::Open(const char* path, bool withSound, std::unique_ptr<MediaStream>& stream) {
    std::string host;
    // Path and door come before the library check, so a missing file is reported as not found even
    // where FFmpeg cannot be loaded.
    if (path == nullptr || !ResolveGameReadPath(path, host)) {
        return audio::VFW_E_NOT_FOUND;
    }
    const ReadDoor door(host, path);
    if (!door.IsOpen()) {
        return audio::VFW_E_NOT_FOUND;
    }
    if (FfmpegLibrary::Get() == nullptr) {
        return audio::VFW_E_UNKNOWN_FILE_TYPE;
    }
    // Each early return below drops opened, and its destructor releases whatever was made so far.
    std::unique_ptr<MediaStream> opened(new MediaStream);
    // The demuxer opens the very plain file the door holds, whatever
    // has taken its name since.
    if (Ff().OpenHeldFile(&opened->format_, door.Handle()) < 0) {
        return audio::VFW_E_UNKNOWN_FILE_TYPE;
    }
    const HRESULT video = opened->OpenVideo(path);
    if (Failed(video)) {
        return video;
    }
    // Sound is decoded only once the video has opened, because DecodeTrack reads through the frame
    // and packet that OpenVideo allocates.
    if (withSound) {
        opened->DecodeSound(path);
    }
    stream = std::move(opened);
    return S_OK;
}

MediaStream::~MediaStream() {
    Ff().sws_freeContext(scaler_);
    Ff().av_frame_free(&frame_);
    Ff().av_packet_free(&packet_);
    Ff().avcodec_free_context(&video_);
    Ff().avformat_close_input(&format_);
}

// Streams whose header leaves their size open are probed by decoding, with
// the decoders' own picture limit.
bool MediaStream::FindStreamInfo() {
    // avformat_find_stream_info takes one option dictionary per stream, in stream order, so every
    // probe decoder gets the same picture limit.
    std::vector<AVDictionary*> options(format_->nb_streams);
    for (AVDictionary*& streamOptions : options) {
        streamOptions = DecoderOptions();
    }
    const bool found = Ff().avformat_find_stream_info(format_, options.data()) >= 0;
    for (AVDictionary*& streamOptions : options) {
        Ff().av_dict_free(&streamOptions);
    }
    return found;
}

HRESULT MediaStream::OpenVideo(const char* path) {
    // The first check tests what headers promise. The second runs after probing has filled in
    // sizes the headers left open, so a picture that is too large is refused before a playback
    // decoder opens.
    if (!StreamsFitPicture(*format_, path) || !FindStreamInfo() || !StreamsFitPicture(*format_, path)) {
        return audio::VFW_E_UNKNOWN_FILE_TYPE;
    }
    videoIndex_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Zero or negative sides in the decoder context mean the size is still unknown, and the stream
    // is refused.
    if (videoIndex_ < 0 || (video_ = OpenDecoder(*format_->streams[videoIndex_])) == nullptr ||
        video_->width <= 0 || video_->height <= 0 || !FitsPicture(video_->width, video_->height)) {
        return audio::VFW_E_UNKNOWN_FILE_TYPE;
    }
    width_ = video_->width;
    height_ = video_->height;
    frame_ = Ff().av_frame_alloc();
    packet_ = Ff().av_packet_alloc();
    return frame_ != nullptr && packet_ != nullptr ? S_OK : E_OUTOFMEMORY;
}

int MediaStream::GetWidth() const { return width_; }

int MediaStream::GetHeight() const { return height_; }

bool MediaStream::ReceivePicture(Picture& picture) {
    // A negative result means the decoder needs more input or has no more pictures; NextPicture
    // tells these apart by whether it is draining.
    if (Ff().avcodec_receive_frame(video_, frame_) < 0) {
        return false;
    }
    const AVRational base = format_->streams[videoIndex_]->time_base;
    // A picture with no timestamp is placed at 0. For example, 3003 units of 1/30000 give 0.1001
    // seconds.
    const int64_t stamp = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : 0;
    picture.seconds = static_cast<double>(stamp) * av_q2d(base);
    // Zero-filled first, so a picture the scaler cannot handle comes out black.
    picture.pixels.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    // The scaler follows the picture's own size and format, which a stream
    // may change between pictures.
    scaler_ = Ff().sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   width_, height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ != nullptr && frame_->width > 0 && frame_->height > 0) {
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(picture.pixels.data()), nullptr, nullptr, nullptr};
        // A single packed plane of four bytes per pixel, with no row padding, matching the
        // vector's layout.
        int pitches[4] = {width_ * 4, 0, 0, 0};
        Ff().sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, pitches);
    }
    Ff().av_frame_unref(frame_);
    // On a little-endian machine, BGRA bytes read as a uint32 put alpha in the top byte. Setting
    // it makes every pixel opaque whatever the scaler wrote, the black ones included.
    for (uint32_t& pixel : picture.pixels) {
        pixel |= 0xFF000000u;
    }
    return true;
}

bool MediaStream::NextPicture(Picture& picture) {
    for (;;) {
        // Pictures the decoder already holds are taken before more input is read, so a packet that
        // yields several pictures hands them out one call at a time.
        if (ReceivePicture(picture)) {
            return true;
        }
        if (draining_) {
            return false;
        }
        // At the end of the file, a null packet tells the decoder to flush. The pictures it still
        // held come out through later receives until it reports none.
        if (Ff().av_read_frame(format_, packet_) < 0) {
            draining_ = true;
            Ff().avcodec_send_packet(video_, nullptr);
            continue;
        }
        // Packets of other streams, sound included, are dropped here; the sound was read whole at
        // opening.
        if (packet_->stream_index == videoIndex_) {
            Ff().avcodec_send_packet(video_, packet_);
        }
        Ff().av_packet_unref(packet_);
    }
}

HRESULT MediaStream::Rewind() {
    // AVSEEK_FLAG_BACKWARD lands on a key picture at or before time 0, so decoding can start
    // there.
    if (Ff().av_seek_frame(format_, videoIndex_, 0, AVSEEK_FLAG_BACKWARD) < 0) {
        return E_FAIL;
    }
    // Flushing discards pictures decoded before the seek. Clearing draining_ lets NextPicture read
    // packets again after it had reached the end.
    Ff().avcodec_flush_buffers(video_);
    draining_ = false;
    return S_OK;
}

bool MediaStream::TakeSound(const AVFrame& frame) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    // Counted in 64 bits across every channel; negative counts from a damaged frame count as none.
    const uint64_t samples = static_cast<uint64_t>(std::max(frame.nb_samples, 0)) * std::max(channels, 0);
    // The room left never underflows, because the track never grows past kMostVideoSoundSamples.
    // With 100 samples of room, a 1024-sample stereo frame needs 2048 and is refused whole.
    if (samples > kMostVideoSoundSamples - sound_.size()) {
        return false;
    }
    // Samples are interleaved with channel 0 first, as 16-bit PCM lays them out.
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            sound_.push_back(ToShort(SampleAt(frame, format, c, i)));
        }
    }
    return true;
}

// The whole first sound stream, read once at opening; the file is then
// rewound for the pictures.
void MediaStream::DecodeSound(const char* path) {
    const int index = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* sound = index >= 0 ? OpenDecoder(*format_->streams[index]) : nullptr;
    if (sound == nullptr) {
        return;
    }
    const int channels = sound->ch_layout.nb_channels;
    // Only mono and stereo tracks with a known rate are kept; any other track leaves the sound
    // empty and the format zeroed.
    if (channels >= 1 && channels <= 2 && sound->sample_rate > 0) {
        // The header is checked first, so a track that promises too much is refused without
        // reading the file for it.
        if (PromisedSamples(*format_->streams[index], *sound) > kMostVideoSoundSamples) {
            LogMessage(GetLogStream(), 0,
                       "Video %s: its sound track's header promises more than a video's may hold (%zu samples); it "
                       "plays without sound",
                       ClipForLog(path).c_str(), kMostVideoSoundSamples);
        } else if (DecodeTrack(*sound, index)) {
            SetSoundFormat(channels, sound->sample_rate);
        } else {
            LogMessage(GetLogStream(), 0,
                       "Video %s: its sound track is longer than a video's may be (%zu samples); it plays without "
                       "sound",
                       ClipForLog(path).c_str(), kMostVideoSoundSamples);
            // A new empty vector replaces the partial track, releasing its memory rather than only
            // its contents.
            sound_ = std::vector<int16_t>();
        }
    }
    Ff().avcodec_free_context(&sound);
    // Decoding the sound read the file to its end, so the pictures must start again from the
    // first.
    Rewind();
}

bool MediaStream::DecodeTrack(AVCodecContext& sound, int index) {
    bool fits = true;
    // drain takes every frame the decoder has ready, stopping at the first one that would not fit.
    const auto drain = [&] {
        while (fits && Ff().avcodec_receive_frame(&sound, frame_) >= 0) {
            fits = TakeSound(*frame_);
            Ff().av_frame_unref(frame_);
        }
    };
    // One pass over the whole file; packets of other streams, video included, are only released.
    while (fits && Ff().av_read_frame(format_, packet_) >= 0) {
        if (packet_->stream_index == index && Ff().avcodec_send_packet(&sound, packet_) >= 0) {
            drain();
        }
        Ff().av_packet_unref(packet_);
    }
    // A null packet flushes the decoder, so the frames it still holds are taken too.
    Ff().avcodec_send_packet(&sound, nullptr);
    drain();
    return fits;
}

void MediaStream::SetSoundFormat(int channels, int rate) {
    soundFormat_.wFormatTag = audio::WAVE_FORMAT_PCM;
    soundFormat_.nChannels = static_cast<audio::WORD>(channels);
    soundFormat_.nSamplesPerSec = static_cast<audio::DWORD>(rate);
    soundFormat_.wBitsPerSample = 16;
    // 16-bit samples take two bytes per channel. Stereo at 44100 Hz gives a block of 4 bytes and
    // 176400 bytes per second.
    soundFormat_.nBlockAlign = static_cast<audio::WORD>(2 * channels);
    soundFormat_.nAvgBytesPerSec = soundFormat_.nSamplesPerSec * soundFormat_.nBlockAlign;
}

}  // namespace plat::video
