#pragma once

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

namespace plat::video {

// The FFmpeg calls the video streams make, looked up in FFmpeg's libraries
// when the first stream opens: only video needs them, and loading them with
// the program would cost every start the hundred libraries they pull in.
struct FfmpegLibrary {
    decltype(&::av_dict_free) av_dict_free;
    decltype(&::av_dict_set) av_dict_set;
    decltype(&::av_find_best_stream) av_find_best_stream;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_unref) av_frame_unref;
    decltype(&::av_get_packed_sample_fmt) av_get_packed_sample_fmt;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_packet_unref) av_packet_unref;
    decltype(&::av_read_frame) av_read_frame;
    decltype(&::av_sample_fmt_is_planar) av_sample_fmt_is_planar;
    decltype(&::av_seek_frame) av_seek_frame;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_find_decoder) avcodec_find_decoder;
    decltype(&::avcodec_flush_buffers) avcodec_flush_buffers;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avformat_close_input) avformat_close_input;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info;
    decltype(&::sws_freeContext) sws_freeContext;
    decltype(&::sws_getCachedContext) sws_getCachedContext;
    decltype(&::sws_scale) sws_scale;

    // The demuxer on a plain file already open (the read door's), taken
    // again through /proc/self/fd: it can open no file by name, so nothing
    // opened behind the door waits on a pipe or reads a device.
    int OpenHeldFile(AVFormatContext** format, int descriptor) const;

    // The calls, loaded on the first request and kept for the process; null
    // (with a log line, once) when a library or a call is missing.
    static const FfmpegLibrary* Get();

private:
    static std::optional<FfmpegLibrary> Load();

    decltype(&::avformat_open_input) avformat_open_input_;
};

}  // namespace plat::video
