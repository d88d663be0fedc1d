/*
 * Plays frame-based vertex animations for a render node. NextStep works out, from the global time
 * and without changing state, what the next pass draws. The counts the renderer asks for therefore
 * match what FillVertices writes. FillVertices commits that same step, sending stop and report
 * commands to a script object and the owner's controller. It then writes the frame through the
 * owner's world matrix. Start and AddAnimation set the play state NextStep reads.
 */
#include "scene/PAnimatedObject.h"

#include <algorithm>

#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXMATRIX;

namespace {

// The determinant of the upper-left 3x3 is negative for a mirroring transform, e.g. a scale of
// (-1, 1, 1) gives -1.
bool Mirrors(const D3DXMATRIX& m) {
    const float determinant = m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
                              m._13 * (m._21 * m._32 - m._22 * m._31);
    return determinant < 0.0f;
}

}  // namespace

int32_t CPAnimatedObject::GetVertexCount() const {
    // Uses the uncommitted step, so the count matches the frame FillVertices will draw, including
    // the frame held when the loop limit is reached.
    const AnimationFrame* const frame = FrameOf(current_, NextStep().frame);
    return frame == nullptr ? 0 : static_cast<int32_t>(frame->vertices.size());
}

int32_t CPAnimatedObject::GetIndexCount() const {
    const AnimationFrame* const frame = FrameOf(current_, NextStep().frame);
    return frame == nullptr ? 0 : static_cast<int32_t>(frame->indices.size());
}

void CPAnimatedObject::FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) {
    // The frame the counts announced, held before the hooks run: a
    // controller may start the next animation from them.
    const Step step = NextStep();
    // Copied before Commit because the controller may start another animation there; the step's
    // frame index belongs to this one.
    const CPRefPtr<CPAnimation> drawn = current_;
    Commit(step);
    const AnimationFrame* const frame = FrameOf(drawn, step.frame);
    if (frame == nullptr) {
        return;
    }
    WriteVertices(*frame, vertices);
    const int32_t count = static_cast<int32_t>(frame->vertices.size());
    // Modifiers rewrite the world-space vertices in place.
    if (modifiersEnabled_) {
        for (const std::unique_ptr<CPVertexModifier>& modifier : modifiers_) {
            modifier->Apply(vertices, vertices, count);
        }
    }
    WriteIndices(*frame, indices, base);
}

CPAnimatedObject::Step CPAnimatedObject::NextStep() const {
    Step step;
    // Stopped or empty: the last shown frame again, or -1, which draws nothing.
    if (stopped_ || !current_) {
        step.frame = shown_;
        return step;
    }
    const float t = static_cast<float>(GlobalTime - startTime_) * speed_;
    step.chosen = current_->FrameAt(t);
    step.frame = step.chosen;
    // A loop has wrapped when the chosen frame falls below the one shown last, e.g. shown 9,
    // chosen 1; with shown_ at -1 no wrap is seen.
    step.loopEnded = shown_ >= 0 && step.chosen < shown_;
    // Example: loopLimit_ 2, loopCount_ 1: the second wrap stops play. A limit of 0 or less never
    // stops.
    if (step.loopEnded && loopLimit_ > 0 && loopCount_ + 1 >= loopLimit_) {
        step.stops = true;
        // Holds the frame count minus 2, clamped at 0: 10 frames hold frame 8.
        step.frame = std::max(current_->GetFrameCount() - 2, 0);
    }
    // After a wrap the report is due again, so the last loop's report is ignored.
    const int32_t reported = step.loopEnded ? -1 : reportedFrame_;
    // Fires at most once per loop, on the first pass whose chosen frame reaches reportFrame_; -1
    // disables reports.
    step.reports = reportFrame_ >= 0 && reported < 0 && reportFrame_ <= step.chosen;
    return step;
}

void CPAnimatedObject::Commit(const Step& step) {
    if (stopped_ || !current_) {
        return;
    }
    if (step.loopEnded) {
        reportedFrame_ = -1;
        ++loopCount_;
    }
    shown_ = step.frame;
    if (step.stops) {
        stopped_ = true;
        // Cleared so a later Start of the same name is not refused as already playing.
        currentName_.clear();
        Notify("animation_stopped");
        if (owner_ != nullptr) {
            owner_->ControllerOnAnimationEnd();
        }
        // The controller may have started the next animation.
        if (!stopped_) {
            return;
        }
    }
    // When play stayed stopped, a report due in the same pass still fires.
    if (step.reports) {
        reportedFrame_ = step.chosen;
        Notify("animation_report");
        if (owner_ != nullptr) {
            owner_->ControllerOnAnimationReport();
        }
    }
}

const AnimationFrame* CPAnimatedObject::FrameOf(const CPRefPtr<CPAnimation>& animation, int32_t index) {
    // Also catches the -1 of a fresh Start before its first pass.
    if (!animation || index < 0 || index >= animation->GetFrameCount()) {
        return nullptr;
    }
    return &animation->GetFrame(index);
}

void CPAnimatedObject::Notify(const char* command) const {
    // Looked up by handle on each call; when nothing is found, or the target has no script, no
    // command is sent.
    CPGameObject* const target = CPScriptHandles::Find<CPGameObject>(notifyHandle_);
    CPScriptManager* const scripts = GetScriptManager();
    if (target == nullptr || !target->GetScript() || scripts == nullptr) {
        return;
    }
    scripts->SendCommandByObject(target->GetScript(), command, CPScriptHandles::Format(target));
}

void CPAnimatedObject::WriteVertices(const AnimationFrame& frame, CPVertex* vertices) const {
    // Without an owner, vertices stay in model space.
    const D3DXMATRIX world = owner_ != nullptr ? owner_->GetWorldMatrix() : plat::gfxx::IdentityMatrix();
    for (size_t i = 0; i < frame.vertices.size(); ++i) {
        const CPVertex& from = frame.vertices[i];
        CPVertex& to = vertices[i];
        to = from;
        // Positions are taken as row vectors times the matrix, with translation from _41.._43;
        // normals use only the 3x3 part and are not renormalized.
        to.x = from.x * world._11 + from.y * world._21 + from.z * world._31 + world._41;
        to.y = from.x * world._12 + from.y * world._22 + from.z * world._32 + world._42;
        to.z = from.x * world._13 + from.y * world._23 + from.z * world._33 + world._43;
        to.nx = from.nx * world._11 + from.ny * world._21 + from.nz * world._31;
        to.ny = from.nx * world._12 + from.ny * world._22 + from.nz * world._32;
        to.nz = from.nx * world._13 + from.ny * world._23 + from.nz * world._33;
    }
}

void CPAnimatedObject::WriteIndices(const AnimationFrame& frame, uint16_t* indices, uint16_t base) const {
    for (size_t i = 0; i < frame.indices.size(); ++i) {
        // base offsets indices into the shared buffer; the sum wraps modulo 65536.
        indices[i] = static_cast<uint16_t>(frame.indices[i] + base);
    }
    if (owner_ == nullptr || !Mirrors(owner_->GetWorldMatrix())) {
        return;
    }
    // Mirroring reverses winding, so the last two indices of each triangle are swapped back; a
    // trailing partial triangle is left as is.
    for (size_t i = 0; i + 2 < frame.indices.size(); i += 3) {
        std::swap(indices[i + 1], indices[i + 2]);
    }
}

void CPAnimatedObject::AddAnimation(const std::string& name, const CPRefPtr<CPAnimation>& animation) {
    animations_[name] = animation;
    if (!current_) {
        // Becomes current with no name, so a Start of any name, this one included, is not refused
        // as already playing.
        current_ = animation;
        stopped_ = false;
    }
}

CPRefPtr<CPAnimation> CPAnimatedObject::FindAnimation(const std::string& name) const {
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

bool CPAnimatedObject::Start(const AnimationRequest& request, bool force) {
    if (!force && request.name == currentName_) {
        return false;
    }
    const auto found = animations_.find(request.name);
    if (found == animations_.end()) {
        return false;
    }
    currentName_ = request.name;
    current_ = found->second;
    // A positive offset starts the animation later.
    startTime_ = GlobalTime + request.startOffset;
    loopLimit_ = request.loopCount;
    loopCount_ = 0;
    reportedFrame_ = -1;
    reportFrame_ = request.reportFrame;
    speed_ = request.speed;
    notifyHandle_ = CPScriptHandles::HandleOf(request.notify.Get());
    // -1 keeps the first pass from counting as a wrap.
    shown_ = -1;
    stopped_ = false;
    if (modifiersEnabled_) {
        for (const std::unique_ptr<CPVertexModifier>& modifier : modifiers_) {
            modifier->Reset();
        }
    }
    return true;
}

void CPAnimatedObject::CopyFrom(const CPAnimatedObject& source) {
    // Merges into this table: entries only this object has stay.
    for (const auto& [name, animation] : source.animations_) {
        animations_[name] = animation;
    }
    current_ = source.current_;
    startTime_ = source.startTime_;
    loopLimit_ = source.loopLimit_;
    loopCount_ = source.loopCount_;
    reportedFrame_ = source.reportedFrame_;
    reportFrame_ = source.reportFrame_;
    speed_ = source.speed_;
    notifyHandle_ = source.notifyHandle_;
    shown_ = source.shown_;
    stopped_ = source.stopped_;
    currentName_ = source.currentName_;
    material_ = source.material_;
    modifiersEnabled_ = source.modifiersEnabled_;
    // Cloned, so each object resets and applies its own modifiers.
    modifiers_.clear();
    for (const std::unique_ptr<CPVertexModifier>& modifier : source.modifiers_) {
        modifiers_.push_back(modifier->Clone());
    }
}
