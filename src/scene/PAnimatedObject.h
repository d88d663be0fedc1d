#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Render/PVertexModifier.h"
#include "scene/AnimationRequest.h"
#include "scene/PAnimation.h"
#include "scene/PRenderable.h"

class CPGameObject;

// The render part of a frame-animated node: a table of named vertex
// animations, one of them playing with a speed, a loop limit and a report
// frame, drawn through the owner's world matrix.
class CPAnimatedObject : public CPRenderable {
public:
    CPAnimatedObject() = default;

    int32_t GetObjectSize() const override { return sizeof(CPAnimatedObject); }
    const char* GetTypeName() const override { return "CPAnimatedObject"; }

    bool GetBatchFlag() const override { return false; }
    void SetBatchFlag(bool) override {}
    // What the next FillVertices writes, the pass where the loop limit is
    // reached included.
    int32_t GetVertexCount() const override;
    int32_t GetIndexCount() const override;
    // Advances the play state (telling the notify object's script when the
    // animation stops or reaches the report frame) and writes the frame.
    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) override;
    CPRefPtr<CPMaterial> GetMaterial() const override { return material_; }
    void SetMaterial(const CPRefPtr<CPMaterial>& material) { material_ = material; }

    // The owner is not counted.
    void SetOwner(CPGameObject* owner) { owner_ = owner; }

    // Stores the animation under the name; the first one stored becomes
    // current.
    void AddAnimation(const std::string& name, const CPRefPtr<CPAnimation>& animation);
    CPRefPtr<CPAnimation> FindAnimation(const std::string& name) const;
    // Starts the named animation now plus the request's offset. Without
    // force, the animation already playing under that name goes on. False
    // when nothing was started.
    bool Start(const AnimationRequest& request, bool force);
    // Shares the source's animations and copies its play state, material
    // and modifiers; the owner stays.
    void CopyFrom(const CPAnimatedObject& source);

    const std::string& GetCurrentName() const { return currentName_; }
    const CPRefPtr<CPAnimation>& GetCurrentAnimation() const { return current_; }
    bool IsStopped() const { return stopped_; }
    // The frame drawn last, -1 before the first.
    int32_t GetShownFrame() const { return shown_; }

    void AddModifier(std::unique_ptr<CPVertexModifier> modifier) { modifiers_.push_back(std::move(modifier)); }
    void SetModifiersEnabled(bool enabled) { modifiersEnabled_ = enabled; }

private:
    // What the next FillVertices does.
    struct Step {
        int32_t frame = -1;
        bool loopEnded = false;
        bool stops = false;
        bool reports = false;
        int32_t chosen = -1;
    };

    Step NextStep() const;
    void Commit(const Step& step);
    static const AnimationFrame* FrameOf(const CPRefPtr<CPAnimation>& animation, int32_t index);
    void Notify(const char* command) const;
    void WriteVertices(const AnimationFrame& frame, CPVertex* vertices) const;
    void WriteIndices(const AnimationFrame& frame, uint16_t* indices, uint16_t base) const;

    CPGameObject* owner_ = nullptr;
    CPRefPtr<CPMaterial> material_;
    std::unordered_map<std::string, CPRefPtr<CPAnimation>> animations_;
    CPRefPtr<CPAnimation> current_;
    double startTime_ = 0.0;
    int32_t loopLimit_ = 0;
    int32_t loopCount_ = 0;
    int32_t reportedFrame_ = -1;
    int32_t reportFrame_ = -1;
    float speed_ = 1.0f;
    // The notify object by handle, so a model told about itself holds no
    // reference to itself.
    int32_t notifyHandle_ = 0;
    // An index rather than a pointer: a shared animation read again keeps
    // its holders valid.
    int32_t shown_ = -1;
    bool stopped_ = false;
    std::string currentName_;
    bool modifiersEnabled_ = false;
    std::vector<std::unique_ptr<CPVertexModifier>> modifiers_;
};
