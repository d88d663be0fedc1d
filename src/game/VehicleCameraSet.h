#pragma once

// How the vehicle camera sits behind the vehicle it follows, one set per
// camera mode. Nothing in the game reads the two further values; they are
// kept for the scripts' parameter sets.
struct VehicleCameraSet {
    float Distance = 7.0f;
    float Height = 2.0f;
    float Further1 = 0.0f;
    float Further2 = 0.0f;
    float Angle = 0.0f;
};
