#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Render/PPostEffect.h"
#include "Render/PTexture.h"
#include "Render/ScreenQuad.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfxx/Effect.h"

// The frame's full-screen post processing. Begin smears what is drawn so far
// by the speed of the player's car (a motion blur; nothing at rest); End adds
// a glow made at a fixed reduced size and lays a grain over the screen.
// Layers drawn after End (the interface) stay as drawn.
class CPBloom : public CPPostEffect {
public:
    // The velocity of the player's car while a level has a player.
    using VelocitySource = std::function<plat::gfxx::D3DXVECTOR4()>;

    // The copy of the picture the glow is made from, and the glow itself,
    // each a fixed size: the glow is wide and smooth, so the picture it is
    // laid over never shows their pixels.
    static constexpr uint32_t kSmallWidth = 256;
    static constexpr uint32_t kSmallHeight = 192;
    static constexpr uint32_t kGlowWidth = 128;
    static constexpr uint32_t kGlowHeight = 96;

    CPBloom();
    ~CPBloom() override;

    void Init(plat::gfx::Device* device) override;
    void Begin() override;
    void End() override;
    void OnLostDevice() override;
    void Release() override;

    // Without a source the speed is 0, and what the blur was given for the
    // level that set one (its effect, mask and targets) goes.
    void SetVelocitySource(VelocitySource source);
    // The share of blur: |velocity| x 0.04 within 0..1.
    static float SpeedRatio(const plat::gfxx::D3DXVECTOR4& velocity);

    const std::array<ScreenVertex, 4>& GetFullScreenQuad() const { return fullScreen_; }
    bool HasBlur() const { return blur_.effect != nullptr; }
    bool HasGlow() const { return bloom_.effect != nullptr; }

private:
    // A render-target texture and its top surface.
    struct Target {
        plat::gfx::Owned<plat::gfx::Texture> texture;
        plat::gfx::Owned<plat::gfx::Surface> surface;
    };
    // An effect with its texture parameters in declaration order.
    struct PostEffect {
        plat::gfx::Owned<plat::gfxx::Effect> effect;
        std::vector<plat::gfxx::D3DXHANDLE> textures;
    };

    void LoadEffect(PostEffect& post, const char* path);
    void CreateTargets();
    void PrepareBlur();
    void ReleaseBlur();
    bool MakeTarget(Target& target, uint32_t width, uint32_t height, plat::gfx::D3DFORMAT format);
    void ReleaseTargets();
    void SetPostStates();
    void RestoreStates();
    void DrawPasses(plat::gfxx::Effect& effect, const std::array<ScreenVertex, 4>& quad);
    // Runs the effect's passes into the glow targets; each pass reads the
    // picture the pass before wrote and draws into the other glow target.
    void Spread(PostEffect& post, Target*& source);
    void DrawOver(plat::gfx::BaseTexture* texture, const std::array<ScreenVertex, 4>& quad);
    // Lays the glow and the grain over the picture.
    void LayGlow(Target* glow);

    plat::gfx::Device* device_ = nullptr;
    Target small_;
    Target glow_;
    Target glowSwap_;
    Target blurTarget_;
    Target sceneCopy_;
    plat::gfx::Owned<plat::gfx::Surface> backBuffer_;
    plat::gfx::Owned<plat::gfx::Surface> depthStencil_;
    CPRefPtr<CPTexture> blurMask_;
    CPRefPtr<CPTexture> noise_;
    PostEffect bloom_;
    PostEffect bloom2_;
    PostEffect grain_;
    PostEffect blur_;
    std::array<ScreenVertex, 4> fullScreen_;
    std::array<ScreenVertex, 4> noiseOverlay_;
    VelocitySource velocity_;
    bool blurPrepared_ = false;
};
