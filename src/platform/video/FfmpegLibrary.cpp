/*
 * Loads FFmpeg at run time: the shared libraries are opened by the names matching the headers'
 * major versions, and each needed call is looked up by name into the function pointers of
 * FfmpegLibrary. A missing library or call makes Load give nothing. Get loads once for the process
 * and returns null when FFmpeg is unavailable. OpenHeldFile opens a descriptor already held
 * through its /proc path, limited to the file protocol.
 */
#include "platform/video/FfmpegLibrary.h"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "core/PLog.h"

namespace plat::video {
namespace {

#define FF_STRING(x) #x
// The two levels let the version macro expand before it is stringized: a major of 58 gives
// "libavutil.so.58".
#define FF_SONAME(name, major) "lib" name ".so." FF_STRING(major)

// The libraries the headers were built against, by their run-time names.
constexpr const char* kLibraries[] = {
    FF_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    FF_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    FF_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    FF_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
};

class Loader {
public:
    bool Open() {
        for (const char* name : kLibraries) {
            // RTLD_NOW resolves every symbol at load, so a broken library fails here; RTLD_LOCAL
            // keeps its symbols reachable only through dlsym on these handles.
            void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) {
                LogMessage(GetLogStream(), 0, "Video unavailable: %s", dlerror());
                return false;
            }
            // opened_ bounds the handles Find searches.
            handles_[opened_++] = handle;
        }
        return true;
    }

    // Looks the call up in every library opened; null, and incomplete from
    // then on, when none has it.
    void* Find(const char* name) {
        void* call = nullptr;
        // The first library in kLibraries order that has the name wins.
        for (int i = 0; i < opened_ && call == nullptr; ++i) {
            call = dlsym(handles_[i], name);
        }
        // Only the first missing name is logged; later misses stay silent.
        if (call == nullptr && complete_) {
            LogMessage(GetLogStream(), 0, "Video unavailable: FFmpeg has no %s", name);
            complete_ = false;
        }
        return call;
    }

    bool Complete() const { return complete_; }

private:
    void* handles_[std::size(kLibraries)] = {};
    int opened_ = 0;
    bool complete_ = true;
};

}  // namespace

std::optional<FfmpegLibrary> FfmpegLibrary::Load() {
    Loader loader;
    if (!loader.Open()) {
        return std::nullopt;
    }
    FfmpegLibrary calls{};
// decltype casts to each member's own pointer type; FF_FIND_AS stores a call under another member
// name, as avformat_open_input is kept as avformat_open_input_.
#define FF_FIND_AS(member, name) calls.member = reinterpret_cast<decltype(calls.member)>(loader.Find(#name))
#define FF_FIND(name) FF_FIND_AS(name, name)
    FF_FIND(av_dict_free);
    FF_FIND(av_dict_set);
    FF_FIND(av_find_best_stream);
    FF_FIND(av_frame_alloc);
    FF_FIND(av_frame_free);
    FF_FIND(av_frame_unref);
    FF_FIND(av_get_packed_sample_fmt);
    FF_FIND(av_packet_alloc);
    FF_FIND(av_packet_free);
    FF_FIND(av_packet_unref);
    FF_FIND(av_read_frame);
    FF_FIND(av_sample_fmt_is_planar);
    FF_FIND(av_seek_frame);
    FF_FIND(avcodec_alloc_context3);
    FF_FIND(avcodec_find_decoder);
    FF_FIND(avcodec_flush_buffers);
    FF_FIND(avcodec_free_context);
    FF_FIND(avcodec_open2);
    FF_FIND(avcodec_parameters_to_context);
    FF_FIND(avcodec_receive_frame);
    FF_FIND(avcodec_send_packet);
    FF_FIND(avformat_close_input);
    FF_FIND(avformat_find_stream_info);
    FF_FIND_AS(avformat_open_input_, avformat_open_input);
    FF_FIND(sws_freeContext);
    FF_FIND(sws_getCachedContext);
    FF_FIND(sws_scale);
#undef FF_FIND
#undef FF_FIND_AS
    // Every lookup is tried first, so the log names the first missing call.
    if (!loader.Complete()) {
        return std::nullopt;
    }
    return calls;
}

int FfmpegLibrary::OpenHeldFile(AVFormatContext** format, int descriptor) const {
    AVDictionary* options = nullptr;
    // av_dict_set here is the loaded member pointer; the whitelist keeps the demuxer from opening
    // other protocols from within the media.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Descriptor 7 gives "file:/proc/self/fd/7", reopening the held file through Linux's proc file
    // system.
    const std::string url = "file:/proc/self/fd/" + std::to_string(descriptor);
    const int status = avformat_open_input_(format, url.c_str(), nullptr, &options);
    // Freed whether or not the open succeeded; the status is FFmpeg's, negative on error.
    av_dict_free(&options);
    return status;
}

// The libraries stay loaded for the process: streams of any later video
// call into them.
const FfmpegLibrary* FfmpegLibrary::Get() {
    // A function-local static is initialised once, even across threads; a failed load is not
    // retried.
    static const std::optional<FfmpegLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace plat::video
