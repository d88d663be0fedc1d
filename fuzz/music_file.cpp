// A music file of arbitrary bytes played as the game plays music: written
// as "Data\Music\fuzz.ogg" of a scratch game folder and loaded by the music
// task over the real graph (libsndfile decoding into OpenAL's null output),
// then started and sought through the piece, every start decoding the
// second after it. No crash, no hang; a piece that loads has a finite
// length above zero, takes every seek inside it, and every position the
// graph reports lies inside it. A refusal anywhere in loading the piece
// leaves nothing behind, the sound library's buffers and sources and the
// open file included.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "Sound/PMusic.h"
#include "core/PLog.h"
#include "platform/audio/AlDevice.h"
#include "platform/audio/FilterGraph.h"

namespace {

constexpr int kSeeks = 4;

bool InsidePiece(plat::audio::MediaPosition& position, double duration) {
    plat::audio::REFTIME at = -1.0;
    return plat::Succeeded(position.get_CurrentPosition(&at)) && at >= 0.0 && at <= duration;
}

// Starts the loaded piece and seeks to evenly spaced points of it, the end
// included.
void PlayThrough(CPMusic& music, plat::audio::FilterGraph& graph) {
    Check(music.Begin());
    plat::audio::REFTIME duration = 0.0;
    Check(plat::Succeeded(graph.get_Duration(&duration)) && std::isfinite(duration) && duration > 0.0);
    for (int i = 0; i <= kSeeks; ++i) {
        Check(plat::Succeeded(graph.put_CurrentPosition(duration * i / kSeeks)) && InsidePiece(graph, duration));
    }
    music.End();
    Check(!music.IsPlaying() && InsidePiece(graph, duration));
}

// Loads the piece without starting it; whether it loaded.
bool LoadPiece() {
    const CPRefPtr<CPMusic> music(new CPMusic);
    music->Play("fuzz.ogg", false);
    return music->IsPlaying();
}

}  // namespace

// Refusing some damaged Ogg files, libsndfile leaks the stream header it
// had libvorbis make (its own open and close alone show it): not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // One output for the whole run, as the game keeps it open; opening it
    // for every input would cost more than the decoding.
    static const std::shared_ptr<plat::audio::AlDevice> output = plat::audio::AlDevice::Acquire();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::Write("data/music/fuzz.ogg", data, size);
    const fuzzscratch::Inside scratch;
    fuzzrefusal::Sweep(data, size, LoadPiece);
    {
        std::shared_ptr<plat::audio::FilterGraph> graph;
        const CPRefPtr<CPMusic> music(new CPMusic([&graph](std::shared_ptr<plat::audio::FilterGraph>& made) {
            const plat::HRESULT status = plat::audio::CreateFilterGraph(made);
            graph = made;
            return status;
        }));
        music->Play("fuzz.ogg", false);
        if (music->IsPlaying()) {
            PlayThrough(*music, *graph);
        }
    }
    // The music task, and with it the stream and its thread, goes here.
    CollectGarbage();
    return 0;
}
