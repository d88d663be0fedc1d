/*
 * Writes small video files for media tests. VideoWriter encodes through libavformat and libavcodec
 * into Matroska. Its entry points allocate the output context, add the streams, open the file,
 * write the header, the packets and the trailer as one short-circuit chain, and then always call
 * Close. The codec contexts and streams are members shared by the Add, Encode, Send and Write
 * helpers, so streams must be added and opened before the header and the packets. RunLengthAvi
 * instead assembles an AVI byte by byte from RIFF chunks, so its header can state sizes and
 * lengths that no encoder would write.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace videotest {

// A short video written through FFmpeg's own encoders: lossless FFV1
// pictures, each one solid colour (0xRRGGBB) in its left half and white in
// its right, at `fps`, and optionally a 16-bit stereo tone. Returns false
// when any step fails.
class VideoWriter {
public:
    // The video time base becomes 1/fps, so picture i is shown at i/fps seconds; at fps 5 the
    // pictures fall 0.2 s apart.
    VideoWriter(int width, int height, int fps) : width_(width), height_(height), fps_(fps) {}

    bool Write(const std::string& path, const std::vector<uint32_t>& colours, bool withSound) {
        // Lets the file be created under a folder that does not yet exist.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (avformat_alloc_output_context2(&format_, nullptr, "matroska", path.c_str()) < 0) {
            return false;
        }
        // The order is required: streams before the header, the header before any packet, and the
        // trailer last. The sound lasts as long as the pictures, e.g. 5 colours at 5 fps give 1.0
        // s, or 22050 stereo frames.
        const bool written = AddVideo() && (!withSound || AddSound()) && avio_open(&format_->pb, path.c_str(),
                                                                                   AVIO_FLAG_WRITE) >= 0 &&
                             avformat_write_header(format_, nullptr) >= 0 && WritePictures(colours) &&
                             (!withSound || WriteSound(static_cast<double>(colours.size()) / fps_)) &&
                             av_write_trailer(format_) >= 0;
        // Runs on success and on failure alike, so a half-built context is never left open.
        Close();
        return written;
    }

    // Samples of each channel in one frame of silence.
    static constexpr int kSilenceFrame = 65535;

    // The pictures with stereo silence in FLAC beside them: one encoded
    // frame of the largest size written `frames` times, so a long track
    // makes a small file at once.
    bool WriteWithSilence(const std::string& path, const std::vector<uint32_t>& colours, int frames) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (avformat_alloc_output_context2(&format_, nullptr, "matroska", path.c_str()) < 0) {
            return false;
        }
        // Allocated outside the chain so it is freed however far the chain gets.
        AVPacket* silence = av_packet_alloc();
        // The silence is encoded once, after the FLAC encoder is opened with a kSilenceFrame frame
        // size, and that one packet is then reused for the whole track.
        const bool written = AddVideo() && AddSound("flac", kSilenceFrame) && EncodeSilence(silence) &&
                             avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                             avformat_write_header(format_, nullptr) >= 0 && WritePictures(colours) &&
                             RepeatSilence(silence, frames) && av_write_trailer(format_) >= 0;
        av_packet_free(&silence);
        Close();
        return written;
    }

    ~VideoWriter() { Close(); }

private:
    // Sends one frame of kSilenceFrame silent stereo samples, then nullptr to flush, so the
    // encoder hands back its packet. Only the first packet received is kept in `silence`.
    bool EncodeSilence(AVPacket* silence) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = kRate;
        av_channel_layout_default(&frame->ch_layout, 2);
        frame->nb_samples = kSilenceFrame;
        bool encoded = av_frame_get_buffer(frame, 0) >= 0 && av_samples_set_silence(frame->data, 0, kSilenceFrame, 2,
                                                                                    AV_SAMPLE_FMT_S16) >= 0 &&
                       avcodec_send_frame(sound_, frame) >= 0 && avcodec_send_frame(sound_, nullptr) >= 0 &&
                       avcodec_receive_packet(sound_, silence) >= 0;
        av_frame_free(&frame);
        return encoded;
    }

    // Each pass takes a new reference to the same encoded bytes and stamps it with its place in
    // the track. In the 1/kRate time base, i = 2 gives pts 131070, which is then rescaled to the
    // stream's base. The write takes over the packet's reference, so the next av_packet_ref starts
    // from an empty packet.
    bool RepeatSilence(const AVPacket* silence, int frames) {
        AVPacket* packet = av_packet_alloc();
        bool written = true;
        for (int i = 0; written && i < frames; ++i) {
            written = av_packet_ref(packet, silence) >= 0;
            packet->pts = packet->dts = int64_t{i} * kSilenceFrame;
            packet->duration = kSilenceFrame;
            av_packet_rescale_ts(packet, sound_->time_base, soundStream_->time_base);
            packet->stream_index = soundStream_->index;
            written = written && av_interleaved_write_frame(format_, packet) >= 0;
        }
        av_packet_free(&packet);
        return written;
    }

    // A missing encoder or failed allocation leaves the later pointers null and returns false. The
    // stream is added to format_, so the output context must already exist.
    bool AddEncoder(const char* name, AVCodecContext*& context, AVStream*& stream) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        stream = context != nullptr ? avformat_new_stream(format_, nullptr) : nullptr;
        return stream != nullptr;
    }

    bool AddVideo() {
        if (!AddEncoder("ffv1", video_, videoStream_)) {
            return false;
        }
        video_->width = width_;
        video_->height = height_;
        // BGR0 stores each pixel as bytes B, G, R, 0, which on a little-endian host reads as the
        // 32-bit word 0x00RRGGBB. That is why WritePictures can store a 0xRRGGBB colour directly.
        video_->pix_fmt = AV_PIX_FMT_BGR0;
        video_->time_base = AVRational{1, fps_};
        // The muxer may change the stream's time base when the header is written, which is why
        // Send rescales every packet's timestamps.
        videoStream_->time_base = video_->time_base;
        return avcodec_open2(video_, video_->codec, nullptr) >= 0 &&
               avcodec_parameters_from_context(videoStream_->codecpar, video_) >= 0;
    }

    // 16-bit stereo; a frame size of 0 leaves it to the encoder.
    bool AddSound(const char* encoder = "pcm_s16le", int frameSize = 0) {
        if (!AddEncoder(encoder, sound_, soundStream_)) {
            return false;
        }
        // 16-bit samples interleaved by channel, so one stereo frame is 4 bytes.
        sound_->sample_fmt = AV_SAMPLE_FMT_S16;
        sound_->sample_rate = kRate;
        sound_->frame_size = frameSize;
        av_channel_layout_default(&sound_->ch_layout, 2);
        sound_->time_base = AVRational{1, kRate};
        soundStream_->time_base = sound_->time_base;
        return avcodec_open2(sound_, sound_->codec, nullptr) >= 0 &&
               avcodec_parameters_from_context(soundStream_->codecpar, sound_) >= 0;
    }

    // Sends a frame, or nullptr to start draining, then writes every packet the encoder has ready
    // with timestamps rescaled to the stream. Returns true once the frame is accepted, however
    // many packets came out.
    bool Send(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
        if (avcodec_send_frame(context, frame) < 0) {
            return false;
        }
        AVPacket* packet = av_packet_alloc();
        while (avcodec_receive_packet(context, packet) >= 0) {
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format_, packet);
        }
        av_packet_free(&packet);
        return true;
    }

    // One frame buffer is reused for every picture. av_frame_make_writable keeps the encoder's
    // earlier reference to it from being overwritten.
    bool WritePictures(const std::vector<uint32_t>& colours) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_BGR0;
        frame->width = width_;
        frame->height = height_;
        bool sent = av_frame_get_buffer(frame, 0) >= 0;
        for (size_t i = 0; sent && i < colours.size(); ++i) {
            av_frame_make_writable(frame);
            for (int y = 0; y < height_; ++y) {
                // Rows are reached through linesize, which may exceed width * 4 because of
                // padding.
                auto* row = reinterpret_cast<uint32_t*>(frame->data[0] + y * frame->linesize[0]);
                for (int x = 0; x < width_; ++x) {
                    // For width 40, x from 0 to 19 gets the colour and x from 20 to 39 gets white.
                    row[x] = x < width_ / 2 ? colours[i] : 0xFFFFFF;
                }
            }
            // Counts in the 1/fps time base, so picture 3 sits at 0.6 s at fps 5.
            frame->pts = static_cast<int64_t>(i);
            sent = Send(video_, videoStream_, frame);
        }
        av_frame_free(&frame);
        // The final nullptr flush pushes out any pictures the encoder still holds.
        return sent && Send(video_, videoStream_, nullptr);
    }

    bool WriteSound(double seconds) {
        // Truncates, then works in 1024-frame chunks. For 1.0 s, 22050 frames make 21 full chunks
        // and a last one of 546.
        const int total = static_cast<int>(seconds * kRate);
        constexpr int kChunk = 1024;
        AVFrame* frame = av_frame_alloc();
        bool sent = true;
        for (int start = 0; sent && start < total; start += kChunk) {
            // Set again on each pass because av_frame_unref at the end of the pass clears them.
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = kRate;
            av_channel_layout_default(&frame->ch_layout, 2);
            frame->nb_samples = std::min(kChunk, total - start);
            sent = av_frame_get_buffer(frame, 0) >= 0;
            auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
            for (int i = 0; sent && i < frame->nb_samples; ++i) {
                // The phase steps 0.05 per frame at amplitude 8000, so frame 10 holds about 8000 *
                // sin(0.5), roughly 3835. The same value goes to both interleaved channels, at
                // indices 2i and 2i + 1.
                const auto value = static_cast<int16_t>(8000.0 * std::sin((start + i) * 0.05));
                samples[2 * i] = value;
                samples[2 * i + 1] = value;
            }
            // Measured in samples, matching the 1/kRate time base.
            frame->pts = start;
            sent = sent && Send(sound_, soundStream_, frame);
            av_frame_unref(frame);
        }
        av_frame_free(&frame);
        return sent && Send(sound_, soundStream_, nullptr);
    }

    // Safe to call twice: the free calls null their pointers and format_ is reset. The file handle
    // is closed only if avio_open got as far as opening it.
    void Close() {
        if (format_ != nullptr && format_->pb != nullptr) {
            avio_closep(&format_->pb);
        }
        avcodec_free_context(&video_);
        avcodec_free_context(&sound_);
        avformat_free_context(format_);
        format_ = nullptr;
    }

    // One rate shared by both sound paths and their time bases.
    static constexpr int kRate = 22050;
    int width_;
    int height_;
    int fps_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* sound_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
};

// A tiny AVI of one picture in 8-bit run-length coding: its header alone
// gives the picture's size, and one short packet fills the whole of it.
class RunLengthAvi {
public:
    // Builds a RIFF "AVI " image holding an hdrl list, with the main header and one picture
    // stream, and a movi list, with one 16-byte "00db" chunk. The width and height go into the
    // headers as given, so any size can be claimed.
    static std::vector<uint8_t> Bytes(uint32_t width, uint32_t height) {
        const std::vector<uint8_t> headers = List("hdrl", Join(MainHeader(width, height, 1), PictureStream(width, height)));
        const std::vector<uint8_t> movie = List("movi", Chunk("00db", std::vector<uint8_t>(16, 0x10)));
        return Chunk("RIFF", Join(Join(Text("AVI "), headers), movie));
    }

    // The picture with a sound stream beside it, 16-bit stereo at 22050
    // Hz, whose header promises `promisedFrames` frames of samples (its
    // sample size left 0, so the header's length is taken as said) while
    // its one packet holds four.
    static std::vector<uint8_t> WithSound(uint32_t width, uint32_t height, uint32_t promisedFrames) {
        // The promised length is written as given and is never checked against the data.
        std::vector<uint8_t> header = Text("auds");
        for (const uint32_t word : {0u, 0u, 0u, 0u, 1u, 22050u, 0u, promisedFrames, 0u, 0u, 0u, 0u, 0u}) {
            Put32(header, word);
        }
        std::vector<uint8_t> format;
        for (const uint32_t word : {1u | (2u << 16), 22050u, 88200u, 4u | (16u << 16)}) {
            Put32(format, word);
        }
        Put32(format, 0);  // no extra bytes, and padding
        const std::vector<uint8_t> sound = List("strl", Join(Chunk("strh", header), Chunk("strf", format)));
        const std::vector<uint8_t> headers =
            List("hdrl", Join(Join(MainHeader(width, height, 2), PictureStream(width, height)), sound));
        // The 16-byte "01wb" chunk holds four frames at 4 bytes per 16-bit stereo frame, which is
        // 8 samples.
        const std::vector<uint8_t> movie = List(
            "movi", Join(Chunk("00db", std::vector<uint8_t>(16, 0x10)), Chunk("01wb", std::vector<uint8_t>(16, 0x20))));
        return Chunk("RIFF", Join(Join(Text("AVI "), headers), movie));
    }

private:
    // `streams` is 1 for the bare picture and 2 when the sound stream follows it.
    static std::vector<uint8_t> MainHeader(uint32_t width, uint32_t height, uint32_t streams) {
        std::vector<uint8_t> main;
        for (const uint32_t word : {40000u, 0u, 0u, 0x10u, 1u, 0u, streams, 0u, width, height, 0u, 0u, 0u, 0u}) {
            Put32(main, word);
        }
        return Chunk("avih", main);
    }

    static std::vector<uint8_t> PictureStream(uint32_t width, uint32_t height) {
        std::vector<uint8_t> header = Text("vidsmrle");
        for (const uint32_t word : {0u, 0u, 0u, 1u, 25u, 0u, 1u, 0u, 0u, 0u, 0u, 0u}) {
            Put32(header, word);
        }
        std::vector<uint8_t> format;
        // Three words, a plane/bits word, the four-character code and five zero words add up to 40
        // bytes, matching the first word.
        for (const uint32_t word : {40u, width, height}) {
            Put32(format, word);
        }
        Put32(format, 1u | (8u << 16));  // one plane, 8 bits
        const std::vector<uint8_t> fourCc = Text("mrle");
        format.insert(format.end(), fourCc.begin(), fourCc.end());
        for (int i = 0; i < 5; ++i) {
            Put32(format, 0);
        }
        return List("strl", Join(Chunk("strh", header), Chunk("strf", format)));
    }

    // Writes low byte first on any host, so 0x12345678 becomes 78 56 34 12.
    static void Put32(std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    static std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }
    // Lays out a four-character id, then the data's byte count, then the data itself.
    static std::vector<uint8_t> Chunk(const std::string& id, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> out = Text(id);
        Put32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    // The type is prepended to the data, so the LIST size counts those 4 bytes too.
    static std::vector<uint8_t> List(const std::string& type, const std::vector<uint8_t>& data) {
        return Chunk("LIST", Join(Text(type), data));
    }
    // `a` is taken by value, so the caller's vector is never changed.
    static std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

}  // namespace videotest
