/*
 * Defines the frame values at start: no time passed, no passes counted, unscaled time.
 */
#include "core/FrameValues.h"

float DeltaTime = 0.0f;
double GlobalTime = 0.0;
uint32_t FrameCounter = 0;
float TimeScale = 1.0f;
uint32_t FrameSpawnCount = 0;
