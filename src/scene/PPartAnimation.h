#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/PTask.h"
#include "platform/gfxx/Math.h"

class CPGameObject;

// The keys of one part's animation as a file gives them: read once a load
// and shared by every part that plays them.
struct PartAnimationKeys {
    std::vector<plat::gfxx::D3DXMATRIX> matrices;
    std::vector<float> times;
};

// Moves one part of a model (a door, a lid, a ring) along key matrices, each
// with the duration of the step that follows it; a task, run once a pass
// while its object is in the world. A run ends as it enters its last step.
class CPPartAnimation : public CPTask {
public:
    CPPartAnimation() = default;

    int32_t GetObjectSize() const override { return sizeof(CPPartAnimation); }
    const char* GetTypeName() const override { return "CPPartAnimation"; }
    int32_t GetKind() const override { return KindLevel; }

    // Advances by DeltaTime, tells the target when a run ends, and places
    // the target by the matrix between the current two keys.
    void Update() override;

    void SetKeys(std::vector<plat::gfxx::D3DXMATRIX> matrices, std::vector<float> times);
    void SetKeys(std::shared_ptr<const PartAnimationKeys> keys) { keys_ = std::move(keys); }
    const std::shared_ptr<const PartAnimationKeys>& GetKeys() const { return keys_; }
    // Keys (shared) and loop flag; target, elapsed time and step stay.
    void CopyFrom(const CPPartAnimation& source);

    // Not counted: the target holds the animation.
    void SetTarget(CPGameObject* target) { target_ = target; }
    CPGameObject* GetTarget() const { return target_; }
    bool IsLooping() const { return loop_; }
    void SetLooping(bool loop) { loop_ = loop; }

    int32_t GetKeyIndex() const { return key_; }
    float GetElapsed() const { return elapsed_; }
    const plat::gfxx::D3DXMATRIX& GetCurrentMatrix() const { return current_; }

private:
    // Moves on through the steps that elapsed has passed.
    void Advance();
    void Interpolate();
    float Time(int32_t key) const { return keys_->times[static_cast<size_t>(key)]; }

    std::shared_ptr<const PartAnimationKeys> keys_ = std::make_shared<const PartAnimationKeys>();
    CPGameObject* target_ = nullptr;
    float elapsed_ = 0.0f;
    int32_t key_ = 0;
    bool loop_ = false;
    plat::gfxx::D3DXMATRIX current_ = plat::gfxx::IdentityMatrix();
};
