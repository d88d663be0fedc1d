#pragma once

#include <cstdint>

#include "core/PTask.h"

// Measures each pass of the main loop and publishes the frame values
// (DeltaTime, GlobalTime, FrameCounter, FrameSpawnCount). Runs first in the
// pass; suspended while the application is inactive, without counting the
// suspended time once it resumes.
class CPGlobalTimer : public CPTask {
public:
    static constexpr int32_t kOrderKey = 10;

    CPGlobalTimer();
    ~CPGlobalTimer() override;

    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "CPGlobalTimer"; }
    bool Begin() override;
    void Update() override;
    void Unpause() override;
    int32_t GetKind() const override { return KindSystem; }

    bool IsHighResolution() const { return highResolution_ != 0; }

private:
    // A counter reading in ticks, or a millisecond reading.
    int64_t ReadClock() const;

    uint8_t highResolution_ = 1;
    int64_t frequency_ = 0;
    int64_t lastReading_ = 0;
    uint8_t started_ = 0;
};

// The one timer, or null.
CPGlobalTimer* GetGlobalTimer();
