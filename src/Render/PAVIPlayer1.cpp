/*
 * Ties a CPVideoPlayer, always with sound, to its identity and a global pointer; Open releases the
 * streams and reinitialises before opening the named video.
 */
#include "Render/PAVIPlayer1.h"

namespace {

CPAVIPlayer1* g_AVIPlayer1 = nullptr;

constexpr CPVideoPlayer::Identity kIdentity{"Render/PAVIPlayer1", "video1", "VIDEO1", 156, 78, 125, 134};

}  // namespace

CPAVIPlayer1* GetAVIPlayer1() { return g_AVIPlayer1; }

CPAVIPlayer1::CPAVIPlayer1() : CPVideoPlayer(kIdentity) { g_AVIPlayer1 = this; }

CPAVIPlayer1::~CPAVIPlayer1() {
    if (g_AVIPlayer1 == this) {
        g_AVIPlayer1 = nullptr;
    }
}

void CPAVIPlayer1::Reinit() {
    ReleaseStreams();
    Init();
}

plat::HRESULT CPAVIPlayer1::Open(const std::string& name) {
    Reinit();
    return OpenVideo(name, true);
}
