#include "scene/PPartAnimation.h"

#include <numeric>

#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "scene/PGameObject.h"

using plat::gfxx::D3DXMATRIX;

namespace {

// A run needs a step to play and a last step to end on.
constexpr size_t kFewestKeys = 3;

}  // namespace

void CPPartAnimation::Update() {
    if (keys_->matrices.size() < kFewestKeys || keys_->times.size() < kFewestKeys) {
        // Nothing to play: a one-shot run ends at once, so nobody waits for
        // it; a looping one holds its first key.
        if (!loop_) {
            if (target_ != nullptr) {
                target_->OnAnimationEnd();
            }
            End();
        }
        return;
    }
    elapsed_ += DeltaTime;
    Advance();
    Interpolate();
    if (target_ != nullptr) {
        target_->SetPartMatrix(current_);
        target_->UpdateTransform();
    }
}

void CPPartAnimation::Advance() {
    const std::vector<float>& times = keys_->times;
    const int32_t last = static_cast<int32_t>(times.size()) - 2;
    const float cycle = std::accumulate(times.begin(), times.begin() + last, 0.0f);
    for (int32_t steps = 0; key_ < last && elapsed_ > Time(key_); ++steps) {
        if (steps == kMostAnimationStepsPerPass) {
            elapsed_ = Time(key_);
            return;
        }
        ++key_;
        elapsed_ -= Time(key_ - 1);
        if (key_ != last) {
            continue;
        }
        if (target_ != nullptr) {
            target_->OnAnimationEnd();
        }
        if (!loop_) {
            End();
            return;
        }
        key_ = 0;
        // Each run a long pass spans ends on its own; a run that takes no
        // time would never use elapsed up.
        if (cycle <= 0.0f) {
            elapsed_ = 0.0f;
        }
    }
}

void CPPartAnimation::Interpolate() {
    const float time = Time(key_);
    const float f = time != 0.0f ? elapsed_ / time : 0.0f;
    const D3DXMATRIX& from = keys_->matrices[static_cast<size_t>(key_)];
    const D3DXMATRIX& to = keys_->matrices[static_cast<size_t>(key_) + 1];
    current_ = from + (to - from) * f;
}

void CPPartAnimation::SetKeys(std::vector<D3DXMATRIX> matrices, std::vector<float> times) {
    keys_ = std::make_shared<const PartAnimationKeys>(PartAnimationKeys{std::move(matrices), std::move(times)});
}

void CPPartAnimation::CopyFrom(const CPPartAnimation& source) {
    keys_ = source.keys_;
    loop_ = source.loop_;
}
