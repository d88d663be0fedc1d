#pragma once

#include <string>

#include "Render/PVideoPlayer.h"

// The video player feeding the texture "video", with or without sound.
// Nothing in the game makes one; scripts that would play a video find none.
class CPAVIPlayer : public CPVideoPlayer {
public:
    CPAVIPlayer();
    ~CPAVIPlayer() override;

    int32_t GetObjectSize() const override { return sizeof(CPAVIPlayer); }
    const char* GetTypeName() const override { return "CPAVIPlayer"; }

    // Opens "Data\Video\" + name; failures are reported and leave the
    // picture as it was.
    plat::HRESULT Open(const std::string& name, bool noSound);
    void Init() { CPVideoPlayer::Init(!noSound_); }
    void Reinit();

private:
    bool noSound_ = false;
};

// The player from its construction to its destruction; null otherwise.
CPAVIPlayer* GetAVIPlayer();
