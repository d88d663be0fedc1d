// The video layer on arbitrary files: opening, reading every picture and
// rewinding never crash, no stream is larger than a video may be, nor its
// sound track longer, and every picture has the size the stream gives.
#include <cstdint>
#include <memory>

#include "ScratchFolder.h"
#include "core/Budgets.h"
#include "core/PLog.h"
#include "platform/video/MediaStream.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write("video.bin", data, size);
    std::unique_ptr<plat::video::MediaStream> stream;
    if (plat::Failed(plat::video::MediaStream::Open("video.bin", true, stream))) {
        return 0;
    }
    using plat::video::MediaStream;
    if (stream->GetWidth() > kMostVideoSidePixels || stream->GetHeight() > kMostVideoSidePixels ||
        stream->GetSound().size() > kMostVideoSoundSamples) {
        __builtin_trap();
    }
    const auto pixels = static_cast<size_t>(stream->GetWidth()) * static_cast<size_t>(stream->GetHeight());
    plat::video::Picture picture;
    for (int i = 0; i < 64 && stream->NextPicture(picture); ++i) {
        if (picture.pixels.size() != pixels) {
            __builtin_trap();
        }
    }
    stream->Rewind();
    return 0;
}
