#include "core/PGlobalTimer.h"

#include "core/FrameValues.h"
#include "platform/Clock.h"

namespace {

CPGlobalTimer* g_GlobalTimer = nullptr;

// The millisecond clock as a signed 32-bit value widened to 64 bits.
int64_t WidenMilliseconds(uint32_t milliseconds) {
    return static_cast<int64_t>(static_cast<int32_t>(milliseconds));
}

}  // namespace

CPGlobalTimer* GetGlobalTimer() { return g_GlobalTimer; }

CPGlobalTimer::CPGlobalTimer() { g_GlobalTimer = this; }

CPGlobalTimer::~CPGlobalTimer() {
    if (g_GlobalTimer == this) {
        g_GlobalTimer = nullptr;
    }
}

bool CPGlobalTimer::Begin() {
    if (started_ == 0) {
        FrameCounter = 0;
        FrameSpawnCount = 0;
        GlobalTime = 0.0;
        started_ = 1;
    }
    const plat::win::Clock& clock = plat::win::GetClock();
    int64_t frequency = 0;
    highResolution_ = clock.QueryPerformanceFrequency(frequency) && frequency > 0 ? 1 : 0;
    if (highResolution_ != 0) {
        frequency_ = frequency;
    }
    lastReading_ = ReadClock();
    DeltaTime = 0.0f;
    return CPTask::Begin();
}

void CPGlobalTimer::Update() {
    FrameSpawnCount = 0;
    ++FrameCounter;
    const int64_t reading = ReadClock();
    float delta = 0.0f;
    if (highResolution_ != 0) {
        const double elapsed = static_cast<double>(reading - lastReading_) / static_cast<double>(frequency_);
        delta = static_cast<float>(static_cast<double>(TimeScale) * elapsed);
    } else {
        // Difference taken modulo 2^32, so the clock's wrap-around every
        // 49.7 days gives the true short interval.
        const uint32_t elapsedMs = static_cast<uint32_t>(reading) - static_cast<uint32_t>(lastReading_);
        delta = TimeScale * (static_cast<float>(elapsedMs) * 0.001f);
    }
    lastReading_ = reading;
    DeltaTime = delta;
    GlobalTime += static_cast<double>(delta);
}

void CPGlobalTimer::Unpause() { lastReading_ = ReadClock(); }

int64_t CPGlobalTimer::ReadClock() const {
    // The monotonic counter agrees across processors, so the reading needs
    // no pinning of the thread.
    const plat::win::Clock& clock = plat::win::GetClock();
    if (highResolution_ != 0) {
        int64_t counter = 0;
        clock.QueryPerformanceCounter(counter);
        return counter;
    }
    return WidenMilliseconds(clock.TimeGetTime());
}
