#pragma once

#include <string>

#include "Render/PVideoPlayer.h"

// The video player feeding the texture "video1", always with sound.
// Nothing in the game makes one; scripts that would play a video find none.
class CPAVIPlayer1 : public CPVideoPlayer {
public:
    CPAVIPlayer1();
    ~CPAVIPlayer1() override;

    int32_t GetObjectSize() const override { return sizeof(CPAVIPlayer1); }
    const char* GetTypeName() const override { return "CPAVIPlayer1"; }

    // Opens "Data\Video\" + name; failures are reported and leave the
    // picture as it was.
    plat::HRESULT Open(const std::string& name);
    void Init() { CPVideoPlayer::Init(true); }
    void Reinit();
};

// The player from its construction to its destruction; null otherwise.
CPAVIPlayer1* GetAVIPlayer1();
