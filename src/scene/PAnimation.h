#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/PVertex.h"
#include "core/PRefPtr.h"
#include "scene/PBoundingVolume.h"

class CPFileReader;

// One frame of a vertex animation: a complete set of vertices and indices.
struct AnimationFrame {
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    int32_t index = 0;
};

// A vertex animation read from a mesh file: frames shown one after another
// at a fixed frame time. Registered by name while it lives, so every copy of
// a model shares the same frames.
class CPAnimation : public CPRefObject {
public:
    // Frame times are stored in units of 1/2400 s.
    static constexpr float kFrameTimeUnit = 0.00041666668f;

    explicit CPAnimation(std::string name);
    ~CPAnimation() override;

    int32_t GetObjectSize() const override { return sizeof(CPAnimation); }
    const char* GetTypeName() const override { return "CPAnimation"; }

    // Replaces the frames by the block at the reader's cursor, each diffuse
    // colour replaced by the given one (the mesh library's vertex colour). A
    // block that does not fit in the bytes left leaves no frames and returns
    // false.
    bool Read(CPFileReader& reader, uint32_t diffuse);

    const std::string& GetName() const { return name_; }
    float GetDuration() const { return duration_; }
    int32_t GetFrameCount() const { return static_cast<int32_t>(frames_.size()); }
    float GetFrameTime() const { return frameTime_; }
    const AnimationFrame& GetFrame(int32_t index) const { return frames_[static_cast<size_t>(index)]; }
    // The frame shown t seconds after the start; -1 when there are no frames.
    int32_t FrameAt(float t) const;
    // Around every vertex of every frame.
    const CPBoundingVolume& GetBoundingVolume() const { return volume_; }

private:
    bool ReadFrames(CPFileReader& reader, int32_t count, uint32_t diffuse);

    std::string name_;
    float duration_ = 0.0f;
    float frameTime_ = 0.0f;
    std::vector<AnimationFrame> frames_;
    CPBoundingVolume volume_;
};
