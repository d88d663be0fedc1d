/*
 * Runs the frame's two full-screen passes, which share the back buffer and depth-stencil surfaces
 * captured when the targets are made. Begin copies the back buffer into sceneCopy_, runs the blur
 * into blurTarget_ and blends that back over the screen. End shrinks the back buffer into small_,
 * bounces it through bloom_ and then bloom2_ between glow_ and glowSwap_, and lays the result back
 * with grain. Init must come first; OnLostDevice and Release drop device_, and after that both do
 * nothing until Init runs again.
 */
#include "Render/PBloom.h"

#include <cmath>
#include <utility>

#include "Render/DeviceFiles.h"
#include "Render/PRender.h"
#include "Render/PVertex.h"
#include "core/Settings.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

constexpr const char* kSource = "Render/Bloom";
constexpr int kTextureLine = 1137;
constexpr int kEffectLine = 1165;
constexpr uint32_t kWhite = 0xFFFFFFFF;

std::array<ScreenVertex, 4> FullScreen(float width, float height) {
    return ScreenQuad(0.0f, 0.0f, width, height, kWhite);
}

// The whole area of the glow targets in pixels; every draw into glow_ or glowSwap_ uses it, while
// fullScreen_ serves the draws to the back buffer.
const std::array<ScreenVertex, 4> kGlowQuad =
    ScreenQuad(0.0f, 0.0f, static_cast<float>(CPBloom::kGlowWidth), static_cast<float>(CPBloom::kGlowHeight), kWhite);

}  // namespace

// Placeholders at 1024 x 768 until CreateTargets replaces both with the back buffer's size.
CPBloom::CPBloom() : fullScreen_(FullScreen(1024.0f, 768.0f)), noiseOverlay_(ScreenQuad(0, 0, 1024, 768, kWhite, 0.75f)) {}

// OnLostDevice also reaches Release, so the effects, the textures and the device pointer go as
// well as the targets.
CPBloom::~CPBloom() { OnLostDevice(); }

// Only x, y and z count. For (30, 40, 0) the length 50 gives 2.0, which is clamped to 1; for (10,
// 0, 0) it gives 0.4. The negated test sends NaN to 0 as well as zero.
float CPBloom::SpeedRatio(const D3DXVECTOR4& velocity) {
    const float ratio = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z) * 0.04f;
    if (!(ratio > 0.0f)) {
        return 0.0f;
    }
    return ratio >= 1.0f ? 1.0f : ratio;
}

// With no device nothing is loaded, and Begin and End return at once. Each load may fail on its
// own; the draw paths test each effect, texture and target before use.
void CPBloom::Init(Device* device) {
    device_ = device;
    if (device_ == nullptr) {
        return;
    }
    LoadEffect(bloom_, "data/effects/bloom.fx");
    LoadEffect(bloom2_, "data/effects/bloom2.fx");
    LoadEffect(grain_, "data/effects/bloom_grain.fx");
    noise_ = CPTexture::FromFile("data/TEXTUREs/noise.png", kSource, kTextureLine);
    CreateTargets();
}

// Only a level with a car can blur; the menus never do, so the blur's
// effect, mask and two screen-sized targets wait for the first frame that
// has a car, and are tried once for each device.
void CPBloom::PrepareBlur() {
    // The flag is set before loading, so a failed load is not tried again until ReleaseBlur or
    // ReleaseTargets clears it. The back buffer is needed because both targets copy its size and
    // format.
    if (blurPrepared_ || !backBuffer_) {
        return;
    }
    blurPrepared_ = true;
    blurMask_ = CPTexture::FromFile("data/TEXTUREs/blurmask_2.tga", kSource, kTextureLine);
    LoadEffect(blur_, "data/effects/blur.fx");
    D3DSURFACE_DESC desc{};
    backBuffer_->GetDesc(&desc);
    MakeTarget(blurTarget_, desc.Width, desc.Height, desc.Format);
    MakeTarget(sceneCopy_, desc.Width, desc.Height, desc.Format);
}

void CPBloom::ReleaseBlur() {
    for (Target* target : {&blurTarget_, &sceneCopy_}) {
        target->surface.reset();
        target->texture.reset();
    }
    blurMask_ = nullptr;
    blur_.effect.reset();
    blur_.textures.clear();
    blurPrepared_ = false;
}

void CPBloom::SetVelocitySource(VelocitySource source) {
    velocity_ = std::move(source);
    // An empty function also releases the blur, and Begin skips the blur from then on.
    if (!velocity_) {
        ReleaseBlur();
    }
}

void CPBloom::LoadEffect(PostEffect& post, const char* path) {
    post.effect = LoadEffectFile(device_, path, kSource, kEffectLine);
    post.textures.clear();
    if (!post.effect) {
        return;
    }
    Effect& effect = *post.effect;
    D3DXEFFECT_DESC desc{};
    effect.GetDesc(&desc);
    // Walks every top-level parameter by index and keeps only the textures, in declaration order;
    // a null handle ends the walk early. Spread binds all of them to the same source picture.
    for (uint32_t i = 0; i < desc.Parameters; ++i) {
        const D3DXHANDLE parameter = effect.GetParameter(nullptr, i);
        if (parameter == nullptr) {
            break;
        }
        D3DXPARAMETER_DESC parameterDesc{};
        if (Succeeded(effect.GetParameterDesc(parameter, &parameterDesc)) && parameterDesc.Type == D3DXPT_TEXTURE) {
            post.textures.push_back(parameter);
        }
    }
}

void CPBloom::CreateTargets() {
    Surface* surface = nullptr;
    // Holds the current render target 0 and the depth-stencil surface, so the passes can send
    // drawing back to them; a failed query leaves the pointer empty.
    if (Succeeded(device_->GetRenderTarget(0, &surface))) {
        backBuffer_.reset(surface);
    }
    surface = nullptr;
    if (Succeeded(device_->GetDepthStencilSurface(&surface))) {
        depthStencil_.reset(surface);
    }
    if (!backBuffer_) {
        return;
    }
    D3DSURFACE_DESC desc{};
    backBuffer_->GetDesc(&desc);
    const auto width = static_cast<float>(desc.Width);
    const auto height = static_cast<float>(desc.Height);
    fullScreen_ = FullScreen(width, height);
    noiseOverlay_ = ScreenQuad(0.0f, 0.0f, width, height, kWhite, 0.75f);
    MakeTarget(small_, kSmallWidth, kSmallHeight, desc.Format);
    MakeTarget(glow_, kGlowWidth, kGlowHeight, desc.Format);
    MakeTarget(glowSwap_, kGlowWidth, kGlowHeight, desc.Format);
}

// Makes one mip level in the default pool, as render targets need. If the top surface cannot be
// had, the texture is dropped too, so a target is either whole or empty.
bool CPBloom::MakeTarget(Target& target, uint32_t width, uint32_t height, D3DFORMAT format) {
    Texture* texture = nullptr;
    if (Failed(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                      nullptr))) {
        return false;
    }
    target.texture.reset(texture);
    Surface* surface = nullptr;
    if (Failed(texture->GetSurfaceLevel(0, &surface))) {
        target.texture.reset();
        return false;
    }
    target.surface.reset(surface);
    return true;
}

void CPBloom::ReleaseTargets() {
    for (Target* target : {&small_, &glow_, &glowSwap_, &blurTarget_, &sceneCopy_}) {
        target->surface.reset();
        target->texture.reset();
    }
    backBuffer_.reset();
    depthStencil_.reset();
    blurPrepared_ = false;
}

void CPBloom::OnLostDevice() {
    // Release then drops the effects, the textures and device_, so Begin and End do nothing until
    // Init is called with a device again.
    ReleaseTargets();
    Release();
}

// The targets go too: without the device they are of no use, and the kept
// back buffer would hold the device alive.
void CPBloom::Release() {
    ReleaseTargets();
    blurMask_ = nullptr;
    noise_ = nullptr;
    for (PostEffect* post : {&bloom_, &bloom2_, &grain_, &blur_}) {
        post->effect.reset();
        post->textures.clear();
    }
    device_ = nullptr;
}

// Screen quads need no depth, fog or lighting. Both samplers filter linearly, and sampler 0
// clamps, so the edges of a stretched picture do not take texels from the opposite side.
void CPBloom::SetPostStates() {
    Device& device = *device_;
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetRenderState(D3DRS_FOGENABLE, FALSE);
    device.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        device.SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device.SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device.SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    device.SetFVF(kScreenFvf);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void CPBloom::RestoreStates() {
    Device& device = *device_;
    // Unbound, so the next pass never draws into a texture still sampled.
    device.SetTexture(0, nullptr);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_ZENABLE, TRUE);
    device.SetRenderState(D3DRS_FOGENABLE, TRUE);
    device.SetRenderState(D3DRS_LIGHTING, TRUE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device.SetFVF(kVertexFvf);
    // The renderer reapplies its own texture filtering in place of the linear filters set for the
    // passes, but only when it draws on this same device.
    if (CPRender* render = GetRender(); render != nullptr && render->GetDevice() == device_) {
        render->ApplyFiltering();
    }
}

void CPBloom::DrawPasses(Effect& effect, const std::array<ScreenVertex, 4>& quad) {
    uint32_t passes = 0;
    // If Begin fails nothing is drawn; a pass that fails to begin is skipped and the rest still
    // run.
    if (Failed(effect.Begin(&passes, 0))) {
        return;
    }
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (Succeeded(effect.BeginPass(pass))) {
            DrawScreenQuad(*device_, quad);
            effect.EndPass();
        }
    }
    effect.End();
}

void CPBloom::DrawOver(BaseTexture* texture, const std::array<ScreenVertex, 4>& quad) {
    device_->SetTexture(0, texture);
    DrawScreenQuad(*device_, quad);
}

void CPBloom::Begin() {
    if (device_ == nullptr || g_Settings.blur == 0 || !velocity_) {
        return;
    }
    PrepareBlur();
    if (!blur_.effect || !backBuffer_ || !sceneCopy_.surface || !blurTarget_.surface) {
        return;
    }
    // At rest the blur lays a share of 0 of itself over the picture: it
    // would cost full-screen passes and change no pixel.
    const float ratio = SpeedRatio(velocity_());
    if (ratio <= 0.0f) {
        return;
    }
    SetPostStates();
    // The back buffer is a surface and cannot be bound as a texture, so the blur reads a copy in
    // sceneCopy_.
    device_->StretchRect(backBuffer_.get(), nullptr, sceneCopy_.surface.get(), nullptr, D3DTEXF_LINEAR);
    device_->SetRenderTarget(0, blurTarget_.surface.get());
    Effect& effect = *blur_.effect;
    effect.SetTexture(effect.GetParameterByName(nullptr, "tex0"), sceneCopy_.texture.get());
    effect.SetTexture(effect.GetParameterByName(nullptr, "tex1"), blurMask_ ? blurMask_->GetTexture() : nullptr);
    effect.SetFloat(effect.GetParameterByName(nullptr, "SpeedRatio"), ratio);
    effect.SetInt(effect.GetParameterByName(nullptr, "Forward"), 1);
    DrawPasses(effect, fullScreen_);
    // Drawing goes back to the captured back buffer and depth-stencil before the blurred picture
    // is blended over it with the blend factors already set.
    device_->SetDepthStencilSurface(depthStencil_.get());
    device_->SetRenderTarget(0, backBuffer_.get());
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    DrawOver(blurTarget_.texture.get(), fullScreen_);
    RestoreStates();
}

// source is both input and output. Starting from small_ with two passes, pass 0 draws small_ into
// glow_, pass 1 draws glow_ into glowSwap_, and source ends at glowSwap_. A pass that fails to
// begin leaves source as it was, so the next pass reads the same picture.
void CPBloom::Spread(PostEffect& post, Target*& source) {
    if (!post.effect) {
        return;
    }
    Effect& effect = *post.effect;
    uint32_t passes = 0;
    if (Failed(effect.Begin(&passes, 0))) {
        return;
    }
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // Any source other than glow_, small_ included, writes into glow_.
        Target* const dest = source == &glow_ ? &glowSwap_ : &glow_;
        for (const D3DXHANDLE parameter : post.textures) {
            effect.SetTexture(parameter, source->texture.get());
        }
        device_->SetRenderTarget(0, dest->surface.get());
        if (Succeeded(effect.BeginPass(pass))) {
            DrawScreenQuad(*device_, kGlowQuad);
            effect.EndPass();
            source = dest;
        }
    }
    effect.End();
}

// With the grain effect and the noise, the grain goes into the glow target
// and one draw lays both over the picture; else the glow is added and the
// noise blended over, each a draw of its own.
void CPBloom::LayGlow(Target* glow) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (grain_.effect && noise_) {
        Effect& effect = *grain_.effect;
        // The grain goes into whichever glow target does not hold the glow. If no bloom pass ran,
        // glow is still small_ and dest is glow_.
        Target* const dest = glow == &glow_ ? &glowSwap_ : &glow_;
        effect.SetTexture(effect.GetParameterByName(nullptr, "tex0"), glow->texture.get());
        effect.SetTexture(effect.GetParameterByName(nullptr, "tex1"), noise_->GetTexture());
        device_->SetRenderTarget(0, dest->surface.get());
        DrawPasses(effect, kGlowQuad);
        device_->SetDepthStencilSurface(depthStencil_.get());
        device_->SetRenderTarget(0, backBuffer_.get());
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Result = source + destination x (1 - source alpha), so the grain picture is laid on as
        // premultiplied colour.
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The texture alone, as the loading screen draws its picture: the
        // quad's white would change no pixel, and the driver then has the
        // loading screen's program already made.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        DrawOver(dest->texture.get(), fullScreen_);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        return;
    }
    device_->SetDepthStencilSurface(depthStencil_.get());
    device_->SetRenderTarget(0, backBuffer_.get());
    // Result = source x source + destination: the glow is added weighted by itself, so a glow of
    // 0.5 adds 0.25 and dark areas add almost nothing.
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    DrawOver(glow->texture.get(), fullScreen_);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (noise_) {
        DrawOver(noise_->GetTexture(), noiseOverlay_);
    }
}

void CPBloom::End() {
    // Only bloom_ and the three glow targets are required. Without bloom2_, Spread returns;
    // without the grain effect or the noise, LayGlow takes the plain path.
    if (device_ == nullptr || !bloom_.effect || !backBuffer_ || !small_.surface || !glow_.surface ||
        !glowSwap_.surface) {
        return;
    }
    SetPostStates();
    device_->StretchRect(backBuffer_.get(), nullptr, small_.surface.get(), nullptr, D3DTEXF_LINEAR);
    Target* glow = &small_;
    Spread(bloom_, glow);
    Spread(bloom2_, glow);
    LayGlow(glow);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RestoreStates();
}
