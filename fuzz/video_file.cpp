// The video layer on arbitrary files: opening, reading every picture and
// rewinding never crash, no stream is larger than a video may be, nor its
// sound track longer, and every picture has the size the stream gives.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <memory>

#include "Check.h"
#include "RefusalSweep.h"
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

namespace {

// Whether the video opens.
bool PlayVideo() {
    std::unique_ptr<plat::video::MediaStream> stream;
    if (plat::Failed(plat::video::MediaStream::Open("video.bin", true, stream))) {
        return false;
    }
    Check(stream->GetWidth() <= kMostVideoSidePixels && stream->GetHeight() <= kMostVideoSidePixels &&
          stream->GetSound().size() <= kMostVideoSoundSamples);
    const auto pixels = static_cast<size_t>(stream->GetWidth()) * static_cast<size_t>(stream->GetHeight());
    plat::video::Picture picture;
    for (int i = 0; i < 64 && stream->NextPicture(picture); ++i) {
        Check(picture.pixels.size() == pixels);
    }
    stream->Rewind();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write("video.bin", data, size);
    fuzzrefusal::Sweep(data, size, PlayVideo);
    return 0;
}
