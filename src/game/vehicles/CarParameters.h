#pragma once

#include <cstdint>
#include <string>

class TiXmlDocument;

// The tunable values of a car, as its description document gives them.
// Lengths are world units, forces the physics kit's units.
struct CarParameters {
    static constexpr int32_t kMaxWheels = 8;

    int32_t wheelCount = 4;
    float sensorInset = 0.0f;
    float sensorHeight = 0.0f;
    float suspensionLength = 1.5f;
    float wheelRadius = 0.5f;
    float frontMinOffset = 0.0f;
    float rearMinOffset = 0.0f;
    float width = 0.0f;
    bool fixedAtMinimum = false;
    bool fixedAtMaximum = false;
    bool debug = false;
    float frontSpring = 140.0f;
    float rearSpring = 150.0f;
    float damping = 150.0f;
    float maxForwardSpeed = 30.0f;
    float maxReverseSpeed = 15.0f;
    float frontAcceleration = 100.0f;
    float rearAcceleration = 100.0f;
    float brakeForce = 100.0f;
    float frontGrip = 100.0f;
    float rearGrip = 240.0f;
    float slideLimit = 0.9f;
    float yawFactor = 0.0f;
    float pitchFactor = 0.1f;
    std::string shadowName;
};

// Values the car only reports to the scripts; present when the document
// has the speed element with its "angle". An absent value reports 0.
struct CarReport {
    bool present = false;
    float angle = 0.0f;
    float fovDiv = 0.0f;
    float accelFront = 0.0f;
    float accelBack = 0.0f;
    float speedFront = 0.0f;
    float speedBack = 0.0f;
};

// Reads the parameter tree over the values already in params; a missing
// element or attribute, or a value that is no number, leaves its value. So
// does a number out of the range a physics step carries, logged with the
// document's file, the element's path and the attribute. The wheel count is
// cut toward zero and kept within 0..kMaxWheels; the springs and dampers of
// fewer wheels may each be stiffer.
void ReadCarParameters(const TiXmlDocument& document, CarParameters& params, CarReport& report);
