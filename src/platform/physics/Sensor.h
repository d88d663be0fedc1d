#pragma once

#include "platform/physics/Vec3.h"

namespace plat::physics {

class RigidBody;

// What a line sensor found in the last step: depth 0 or less means no hit.
struct SensorDetection {
    float depth = 0.0f;
    Vec3 normal;        // world
    Vec3 contactPoint;  // world
};

// A line in its body's frame, tested once per step against every other body.
class Sensor {
public:
    explicit Sensor(RigidBody& body) : body_(body) {}

    // The line runs from start along lineVector (direction times length).
    void SetLineSensor(const Vec3& start, const Vec3& lineVector);
    const Vec3& GetLineStart() const { return start_; }
    const Vec3& GetLineVector() const { return line_; }
    Vec3 GetLineUnitDirection() const { return Normalize(line_); }

    float GetDetectedDepth() const { return detection_.depth; }
    const Vec3& GetDetectedNormal() const { return detection_.normal; }
    const Vec3& GetDetectedContactPoint() const { return detection_.contactPoint; }

    RigidBody& GetRigidBody() const { return body_; }

    // Written by the simulator's backend when it senses.
    void SetDetection(const SensorDetection& detection) { detection_ = detection; }

private:
    RigidBody& body_;
    Vec3 start_;
    Vec3 line_;
    SensorDetection detection_;
};

}  // namespace plat::physics
