#pragma once

class TiXmlDocument;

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

// The presets of a vehicle's description: the camera element at its top or
// under its root, its "distance", "height" and "angle". A value that is no
// finite number keeps the set's own.
void ReadCameraPresets(const TiXmlDocument& description, VehicleCameraSet& set);
