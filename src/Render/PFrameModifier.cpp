/*
 * Animates texture coordinates over a sprite atlas: the constructor tabulates each cell's offset,
 * Update turns accumulated seconds into a cell index, and Apply advances the clock by DeltaTime on
 * every call before mapping each vertex's first coordinate pair into that cell.
 */
#include "Render/PFrameModifier.h"

#include <cmath>

#include "core/FrameValues.h"

CPFrameModifier::CPFrameModifier(int32_t columns, int32_t rows, float framesPerSecond)
    : columns_(columns),
      rows_(rows),
      framesPerSecond_(framesPerSecond),
      uScale_(1.0f / static_cast<float>(columns)),
      vScale_(1.0f / static_cast<float>(rows)),
      frameCount_(columns * rows) {
    uOffsets_.reserve(frameCount_);
    vOffsets_.reserve(frameCount_);
    // Cells are stored row by row, so cell i is column i % columns of row i / columns; with 4
    // columns and 2 rows, cell 5 sits at u 0.25, v 0.5.
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            uOffsets_.push_back(static_cast<float>(c) * uScale_);
            vOffsets_.push_back(static_cast<float>(r) * vScale_);
        }
    }
}

void CPFrameModifier::Update(float seconds) {
    clock_ += seconds;
    // Counted in doubles and wrapped into the table, so a long clock or a
    // negative rate still names a cell that exists.
    const double frames = std::trunc(static_cast<double>(clock_) * framesPerSecond_);
    // With 8 cells at 10 frames per second, 1.25 seconds gives frame 12 and cell 4; a rate of -10
    // at 0.25 seconds gives -2, moved up to cell 6.
    double cell = std::fmod(frames, static_cast<double>(frameCount_));
    if (cell < 0.0) {
        cell += frameCount_;
    }
    frame_ = std::isfinite(cell) ? static_cast<int32_t>(cell) % frameCount_ : 0;
}

void CPFrameModifier::Apply(CPVertex* destination, const CPVertex* source, int32_t count) {
    Update(DeltaTime);
    const float uScale = uScale_;
    const float vScale = vScale_;
    const float du = uOffsets_[frame_];
    const float dv = vOffsets_[frame_];
    ForEachVertex(destination, source, count, [=](CPVertex& v) {
        v.u0 = v.u0 * uScale + du;
        v.v0 = v.v0 * vScale + dv;
    });
}

std::unique_ptr<CPVertexModifier> CPFrameModifier::Clone() const { return std::make_unique<CPFrameModifier>(*this); }
