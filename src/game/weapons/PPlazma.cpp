/*
 * Builds, launches and charges a plazma cloud that then fires another weapon. Init creates sprite
 * children at random points on a sphere of the cloud radius. Launch keeps the owner as carrier and
 * scatters the sprites again. Each Update shrinks the cloud towards its centre, fades it in and
 * steps its flip-book, then follows the carrier. Once the charge time is reached, it fires the
 * shot weapon from the cloud and ends.
 */
#include "game/weapons/PPlazma.h"

#include <algorithm>
#include <cmath>

#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotParts.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

constexpr size_t kItems = 12;
constexpr int32_t kLayerBase = 20;
constexpr const char* kSpriteName = "plazma";
// The charge and the flip-book divide by their times.
constexpr NumberRange kDividingTime{kShortestInterval, kLongestTime};

// A point at distance radius in a random direction: (0, 0, radius) turned by a random rotation.
D3DXVECTOR3 OnCloud(float radius) { return Turned(D3DXVECTOR3(0.0f, 0.0f, radius), RandomTurn()); }

void ShowFrame(CPSprite& sprite, const D3DXVECTOR4& rect) { sprite.SetTextureRect(rect.x, rect.y, rect.z, rect.w); }

}  // namespace

bool CPPlazma::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    chargeTime_ = items.Number(0, "charge time", kDividingTime);
    cloudRadius_ = items.Number(1, "cloud radius", kAnyDistance);
    spriteCount_ = items.Whole(2, "sprite count", {0, kMostSpritesPerShot});
    const int32_t layer = items.Whole(3, "layer offset", kAnyLayer);
    const float size = items.Number(6, "sprite size", kAnyDistance);
    columns_ = items.Whole(7, "flip-book columns", {1, kMostAtlasFrames});
    // Rows are capped at kMostAtlasFrames divided by the columns, rounded down, so columns times
    // rows never exceeds it; max keeps a zero column count from dividing by zero.
    rows_ = items.Whole(8, "flip-book rows", {1, static_cast<double>(kMostAtlasFrames / std::max(columns_, 1))});
    frameTime_ = items.Number(9, "frame time", kDividingTime);
    if (params.size() < kItems || !items.Usable()) {
        return false;
    }
    SetKind(KindGroup);
    shotWeapon_ = items.Text(10);
    frameCount_ = columns_ * rows_;
    const CPRefPtr<CPMaterial> material = ShotMaterial(kLayerBase + layer, items.Text(4), items.Text(5));
    for (int32_t i = 0; i < spriteCount_; ++i) {
        const CPRefPtr<CPSprite> sprite(new CPSprite(size));
        const CPRefPtr<CPGameObject> object = NewSpriteObject(kSpriteName, sprite, material);
        object->SetPosition(OnCloud(cloudRadius_));
        AddChild(object);
        ShowFrame(*sprite, FlipBookFrame(columns_, rows_, 0));
        sprites_.push_back(sprite);
    }
    return CPShot::Init(params);
}

CPRefPtr<CPShot> CPPlazma::Clone() {
    CPRefPtr<CPPlazma> clone(new CPPlazma(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    clone->spriteCount_ = spriteCount_;
    clone->chargeTime_ = chargeTime_;
    clone->cloudRadius_ = cloudRadius_;
    clone->columns_ = columns_;
    clone->rows_ = rows_;
    clone->frameTime_ = frameTime_;
    clone->shotWeapon_ = shotWeapon_;
    clone->frameCount_ = frameCount_;
    // The copied sprite objects come first among the clone's children.
    for (const CPRefPtr<CPGameObject>& child : clone->GetChildren()) {
        if (clone->sprites_.size() >= static_cast<size_t>(spriteCount_)) {
            break;
        }
        if (auto* const sprite = dynamic_cast<CPSprite*>(child->GetRenderable().Get())) {
            clone->sprites_.emplace_back(sprite);
        }
    }
    return clone;
}

void CPPlazma::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                      CPRefPtr<CPGameObject> owner) {
    // The owner is kept as carrier here, while CPShot::Launch gets none.
    carrier_ = std::move(owner);
    CPShot::Launch(position, direction, damageOverride, nullptr);
    SetPosition(position);
    UpdateTransform();
    elapsed_ = 0.0f;
    // An earlier charge left the children pulled in, so a relaunch puts every child back at the
    // full radius and on the first frame.
    Scatter();
}

void CPPlazma::Scatter() {
    for (const CPRefPtr<CPGameObject>& child : GetChildren()) {
        child->SetPosition(OnCloud(cloudRadius_));
        child->UpdateTransform();
    }
    for (const CPRefPtr<CPSprite>& sprite : sprites_) {
        ShowFrame(*sprite, FlipBookFrame(columns_, rows_, 0));
    }
}

bool CPPlazma::Update() {
    // With no carrier, which includes a launch with no owner, the plazma ends at once.
    if (!carrier_) {
        return false;
    }
    Contract(CurrentFrame());
    FollowCarrier();
    if (elapsed_ >= chargeTime_) {
        FireCharged();
        carrier_ = nullptr;
        return false;
    }
    // Clamped so the last pass sees elapsed equal to the charge time: a charge of 1 with passes of
    // 0.4 gives 0, 0.4, 0.8 and 1.0, and the fourth pass fires.
    elapsed_ = std::fmin(elapsed_ + DeltaTime, chargeTime_);
    return true;
}

// The flip-book loops; a clock too far ahead for the frame time to count
// shows the first frame.
int32_t CPPlazma::CurrentFrame() const {
    // With frame time 0.1 and six frames, elapsed 0.25 gives tick 2 and frame 2, while elapsed
    // 0.75 gives tick 7 and frame 1.
    const float ticks = std::floor(elapsed_ / frameTime_);
    return std::isfinite(ticks) ? static_cast<int32_t>(std::fmod(ticks, static_cast<float>(frameCount_))) : 0;
}

// The cloud shrinks from its full radius to the centre and fades in from
// nothing to opaque over the charge time.
void CPPlazma::Contract(int32_t frame) {
    // k runs from 1 at launch to 0 at full charge; kDividingTime keeps the charge time above zero.
    const float k = (chargeTime_ - elapsed_) / chargeTime_;
    const float radius = k * cloudRadius_;
    // At half the charge k is 0.5, 255 × 0.5 = 127.5 truncates to 127, and alpha is 128.
    const auto alpha = static_cast<uint32_t>(255 - static_cast<int32_t>(255.0f * k));
    for (const CPRefPtr<CPGameObject>& child : GetChildren()) {
        // Each child keeps the direction Scatter gave it and takes the shrunk radius; a child at
        // the centre stays there.
        child->SetPosition(UnitOrZero(child->GetPosition()) * radius);
    }
    for (const CPRefPtr<CPSprite>& sprite : sprites_) {
        ShowFrame(*sprite, FlipBookFrame(columns_, rows_, frame));
        // The alpha sits in the top byte over white.
        sprite->SetColour((alpha << 24) | 0x00FFFFFFu);
    }
}

void CPPlazma::FollowCarrier() {
    // The carrier's world matrix becomes the parent each pass, so the cloud moves with it.
    SetParentMatrix(carrier_->GetWorldMatrix());
    UpdateTransform();
}

void CPPlazma::FireCharged() {
    const D3DXMATRIX& carrier = carrier_->GetWorldMatrix();
    // The launch direction is turned by the carrier's matrix and kept that way.
    launchDirection_ = Turned(launchDirection_, carrier);
    const D3DXMATRIX& world = GetWorldMatrix();
    // The cloud's position is taken from the translation row of its world matrix.
    FireWeapon(shotWeapon_, D3DXVECTOR3(world._41, world._42, world._43), launchDirection_, -1.0f);
}
