#pragma once

#include <cstdint>

// The frame values of the current pass, published by the frame timer.
extern float DeltaTime;          // seconds of the last pass, scaled; 0 while inactive
extern double GlobalTime;        // sum of DeltaTime
extern uint32_t FrameCounter;    // passes counted by the timer
extern float TimeScale;          // multiplier on measured time, 1.0 at start
extern uint32_t FrameSpawnCount; // per-pass spawn budget, reset every pass
