#pragma once

#include <vector>

#include "Render/PVertexModifier.h"

// "anim": steps the first texture pair through the cells of an atlas of
// columns x rows, read row by row, at a number of frames per second.
class CPFrameModifier : public CPVertexModifier {
public:
    // Columns and rows must be at least 1.
    CPFrameModifier(int32_t columns, int32_t rows, float framesPerSecond);

    void Update(float seconds) override;
    void Apply(CPVertex* destination, const CPVertex* source, int32_t count) override;
    std::unique_ptr<CPVertexModifier> Clone() const override;

    int32_t GetFrame() const { return frame_; }

private:
    int32_t columns_;
    int32_t rows_;
    float framesPerSecond_;
    float clock_ = 0.0f;
    std::vector<float> uOffsets_;
    std::vector<float> vOffsets_;
    float uScale_;
    float vScale_;
    int32_t frame_ = 0;
    int32_t frameCount_;
};
