/*
 * Reads a vertex animation from a file block and works out which frame to show at a given time.
 * The block holds a frame count, a frame time and then that many frames. ReadFrames fills the
 * frames and grows one box around every vertex of every frame. The animation enters the shared
 * registry under its name when it is built and leaves it when it is destroyed.
 */
#include "scene/PAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/PFileReader.h"
#include "scene/MeshFileReads.h"
#include "scene/PAnimationRegistry.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Smallest frame: a vertex count and an index count.
constexpr uint32_t kEmptyFrameSize = 2 * sizeof(int32_t);

}  // namespace

// Enter stores this under its name and replaces any animation already entered with that name.
CPAnimation::CPAnimation(std::string name) : name_(std::move(name)) {
    if (CPAnimationRegistry* const registry = CPAnimationRegistry::Instance()) {
        registry->Enter(this);
    }
}

CPAnimation::~CPAnimation() {
    if (CPAnimationRegistry* const registry = CPAnimationRegistry::Instance()) {
        registry->Leave(this);
    }
}

bool CPAnimation::Read(CPFileReader& reader, uint32_t diffuse) {
    // Reset first, so every early return leaves an empty animation with zero times.
    frames_.clear();
    duration_ = 0.0f;
    frameTime_ = 0.0f;
    int32_t count = 0;
    if (!ReadRecordCount(reader, kEmptyFrameSize, count)) {
        return false;
    }
    // Converted to seconds: a stored 240 becomes 240 * kFrameTimeUnit = 0.1 s.
    frameTime_ = reader.ReadFloat() * kFrameTimeUnit;
    if (!ReadFrames(reader, count, diffuse)) {
        frames_.clear();
        frameTime_ = 0.0f;
        return false;
    }
    // Set only after every frame has been read; 5 frames at 0.1 s give 0.5 s.
    duration_ = static_cast<float>(count) * frameTime_;
    return true;
}

bool CPAnimation::ReadFrames(CPFileReader& reader, int32_t count, uint32_t diffuse) {
    frames_.resize(static_cast<size_t>(count));
    D3DXVECTOR3 minimum(5000000.0f, 5000000.0f, 5000000.0f);
    D3DXVECTOR3 maximum(-500000.0f, -5000000.0f, -500000.0f);
    for (int32_t k = 0; k < count; ++k) {
        AnimationFrame& frame = frames_[static_cast<size_t>(k)];
        frame.index = k;
        if (!ReadVertices(reader, diffuse, frame.vertices) || !ReadIndices(reader, frame.indices)) {
            return false;
        }
        for (const CPVertex& vertex : frame.vertices) {
            minimum = {std::min(minimum.x, vertex.x), std::min(minimum.y, vertex.y), std::min(minimum.z, vertex.z)};
            maximum = {std::max(maximum.x, vertex.x), std::max(maximum.y, vertex.y), std::max(maximum.z, vertex.z)};
        }
    }
    // Centre and half extents of the min/max box: x running from -1 to 3 gives centre 1 and half
    // extent 2.
    volume_ = CPBoundingVolume((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    return true;
}

int32_t CPAnimation::FrameAt(float t) const {
    const int32_t count = GetFrameCount();
    if (count == 0) {
        return -1;
    }
    // A zero-length animation is never wrapped and holds its first frame.
    if (!(duration_ > 0.0f) || !(frameTime_ > 0.0f)) {
        return 0;
    }
    // Wrapped while beyond the duration: the duration itself stays, and
    // shows the last frame.
    if (t > duration_) {
        t = std::fmod(t, duration_);
        if (t == 0.0f) {
            t = duration_;
        }
    }
    // Single precision on purpose: 0.5 s at 0.1 s a frame is frame 5.
    const float k = std::trunc(t / frameTime_);
    if (!(k >= 0.0f)) {
        return 0;
    }
    // Clamped to the last frame: t equal to a 0.5 s duration gives 5, which shows as frame 4 of 5.
    return k >= static_cast<float>(count) ? count - 1 : static_cast<int32_t>(k);
}
