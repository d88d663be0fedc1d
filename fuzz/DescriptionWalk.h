#pragma once

// What the game's walkers read from a description document: the car
// parameter reader and the vehicle camera presets; and how deep its
// elements nest.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <tinyxml.h>

#include "game/puzzle/VehicleCameraSet.h"
#include "game/vehicles/CarParameters.h"

namespace descriptionwalk {

inline bool AllFinite(std::initializer_list<float> values) {
    for (const float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

struct Walked {
    CarParameters params;
    CarReport report;
    VehicleCameraSet camera;

    explicit Walked(const TiXmlDocument& document) {
        ReadCarParameters(document, params, report);
        ReadCameraPresets(document, camera);
    }

    // A wheel count a car can hold, and finite numbers for every value the
    // car and its camera take and the car reports.
    bool Sound() const {
        const CarParameters& p = params;
        const CarReport& r = report;
        return p.wheelCount >= 0 && p.wheelCount <= CarParameters::kMaxWheels &&
               AllFinite({p.sensorInset, p.sensorHeight, p.suspensionLength, p.wheelRadius, p.frontMinOffset,
                          p.rearMinOffset, p.width, p.frontSpring, p.rearSpring, p.damping, p.maxForwardSpeed,
                          p.maxReverseSpeed, p.frontAcceleration, p.rearAcceleration, p.brakeForce, p.frontGrip,
                          p.rearGrip, p.slideLimit, p.yawFactor, p.pitchFactor, r.angle, r.fovDiv, r.accelFront,
                          r.accelBack, r.speedFront, r.speedBack, camera.Distance, camera.Height, camera.Angle});
    }

    bool operator==(const Walked& other) const {
        return std::memcmp(&camera, &other.camera, sizeof(camera)) == 0 && params.wheelCount == other.params.wheelCount &&
               params.frontSpring == other.params.frontSpring && params.wheelRadius == other.params.wheelRadius &&
               params.debug == other.params.debug && params.fixedAtMaximum == other.params.fixedAtMaximum &&
               params.shadowName == other.params.shadowName && report.present == other.report.present &&
               report.angle == other.report.angle;
    }
};

// How deep the elements nest. The parser keeps every element it entered,
// also when it stops at an error.
inline int32_t Nesting(const TiXmlNode& parent) {
    int32_t deepest = 0;
    for (const TiXmlNode* node = parent.FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->ToElement() != nullptr) {
            deepest = std::max(deepest, 1 + Nesting(*node));
        }
    }
    return deepest;
}

}  // namespace descriptionwalk
