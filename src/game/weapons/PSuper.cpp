/*
 * Runs the full-screen flash of the super weapon. Init reads the sound-bank name and builds a
 * screen-sized quad, and a clone finds its quad again in the renderable CopyFrom gave it. Launch
 * resets the timer, phase and brightness, paints the quad black, and plays the sound and sends the
 * script command. Each Update then advances the phase machine by the frame's time and repaints the
 * quad's world diffuse as a grey of the current brightness.
 */
#include "game/weapons/PSuper.h"

#include <algorithm>

#include "Render/PMaterialManager.h"
#include "Sound/NAudio.h"
#include "core/FrameValues.h"
#include "core/Settings.h"
#include "game/weapons/ShotItems.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kWhite = 255.0f;
constexpr uint32_t kOpaque = 0xFF000000u;
const char* const kEffect = "super.fx";

uint32_t Grey(float brightness) {
    // The brightness is clamped to 0..255 and truncated, then the same level goes into each of the
    // three low bytes under an opaque top byte. For example, 128.7 gives level 128 in each byte.
    const auto level = static_cast<uint32_t>(std::clamp(brightness, 0.0f, kWhite));
    return kOpaque | (level << 16) | (level << 8) | level;
}

CPVertex Corner(float x, float y) {
    CPVertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.diffuse = 0xFFFFFFFFu;
    return vertex;
}

}  // namespace

bool CPSuper::Init(const std::vector<std::string>& params) {
    // With a single item, this name and the launch sound read by CPShot::Init are the same item.
    soundName_ = ShotItems(GetWeaponName(), params).Text(0);
    BuildQuad();
    return CPShot::Init(params);
}

// In screen pixels of the configured size; the renderer draws the world
// copies as they stand, since the super never moves.
void CPSuper::BuildQuad() {
    quad_ = new CPRenderObject(this);
    SetRenderable(quad_);
    SetKind(KindMesh);
    if (CPMaterialManager* const materials = GetMaterialManager()) {
        quad_->SetMaterial(materials->GetMaterial(kLayer, kEffect, {}));
    }
    const auto w = static_cast<float>(g_Settings.screenWidth);
    const auto h = static_cast<float>(g_Settings.screenHeight);
    quad_->SetGeometry({Corner(0.0f, 0.0f), Corner(w, 0.0f), Corner(w, h), Corner(0.0f, h)}, {0, 1, 2, 0, 2, 3});
    ClearGeometryChanged();
}

CPRefPtr<CPShot> CPSuper::Clone() {
    CPRefPtr<CPSuper> clone(new CPSuper(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    // A renderable that is not a render object leaves quad_ null, and ShowBrightness then does
    // nothing.
    clone->quad_ = dynamic_cast<CPRenderObject*>(clone->GetRenderable().Get());
    clone->ClearGeometryChanged();
    clone->soundName_ = soundName_;
    return clone;
}

void CPSuper::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                     CPRefPtr<CPGameObject>) {
    CPShot::Launch(position, direction, damageOverride, nullptr);
    // Every flash field is reset, so a pooled shot starts dark in the rising phase.
    elapsed_ = 0.0f;
    phase_ = PhaseRising;
    brightness_ = 0.0f;
    ShowBrightness();
    if (CNAudio* const bank = GetSoundBank()) {
        bank->PlaySound(soundName_);
    }
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByCategory("main", "say_super", "");
    }
}

bool CPSuper::Update() {
    // Step runs before ShowBrightness, so the quad shows this step's brightness, including the
    // zero of the final step.
    Step(DeltaTime);
    ShowBrightness();
    return phase_ != PhaseFinished;
}

void CPSuper::Step(float dt) {
    elapsed_ += dt;
    switch (phase_) {
        case PhaseRising:
            // At 1000 per second, white would take 0.255 s, so the 0.2 s limit normally ends the
            // rise first and jumps the brightness to full white.
            brightness_ += kRiseRate * dt;
            if (brightness_ >= kWhite || elapsed_ >= kRiseTime) {
                brightness_ = kWhite;
                phase_ = PhaseHolding;
            }
            break;
        case PhaseHolding:
            // elapsed_ counts from launch, so holding ends at 1 s in total.
            if (elapsed_ >= kHoldUntil) {
                phase_ = PhaseFalling;
            }
            break;
        case PhaseFalling:
            // At 255 per second the fall from white takes about one second, ending near 2 s, with
            // kFallUntil as the bound.
            brightness_ -= kFallRate * dt;
            if (brightness_ <= 0.0f || elapsed_ >= kFallUntil) {
                brightness_ = 0.0f;
                phase_ = PhaseFinished;
            }
            break;
        case PhaseFinished:
            break;
    }
}

void CPSuper::ShowBrightness() {
    if (quad_) {
        quad_->SetWorldDiffuse(Grey(brightness_));
    }
}
