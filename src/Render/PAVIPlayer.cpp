/*
 * Ties one CPVideoPlayer to its identity and a global pointer.
 */
#include "Render/PAVIPlayer.h"

namespace {

CPAVIPlayer* g_AVIPlayer = nullptr;

constexpr CPVideoPlayer::Identity kIdentity{"Render/PAVIPlayer", "video", "VIDEO", 180, 82, 136, 152};

}  // namespace

CPAVIPlayer* GetAVIPlayer() { return g_AVIPlayer; }

CPAVIPlayer::CPAVIPlayer() : CPVideoPlayer(kIdentity) { g_AVIPlayer = this; }

CPAVIPlayer::~CPAVIPlayer() {
    if (g_AVIPlayer == this) {
        g_AVIPlayer = nullptr;
    }
}

void CPAVIPlayer::Reinit() {
    ReleaseStreams();
    Init();
}

plat::HRESULT CPAVIPlayer::Open(const std::string& name, bool noSound) {
    // noSound_ is set before Reinit because the Init inside Reinit reads it to choose sound.
    noSound_ = noSound;
    Reinit();
    return OpenVideo(name, !noSound);
}
