// The car parameter reader on arbitrary description trees, built from the
// fuzzer's bytes without the XML parser (TreeInput.h): no crash, no hang;
// the wheel count stays within what a car can hold, and every value the
// car takes and every value it reports is a finite number.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <tinyxml.h>

#include "TreeInput.h"
#include "game/vehicles/CarParameters.h"

namespace {

bool AllFinite(std::initializer_list<float> values) {
    for (const float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

bool Finite(const CarParameters& p, const CarReport& r) {
    return AllFinite({p.sensorInset, p.sensorHeight, p.suspensionLength, p.wheelRadius, p.frontMinOffset,
                      p.rearMinOffset, p.width, p.frontSpring, p.rearSpring, p.damping, p.maxForwardSpeed,
                      p.maxReverseSpeed, p.frontAcceleration, p.rearAcceleration, p.brakeForce, p.frontGrip,
                      p.rearGrip, p.slideLimit, p.yawFactor, p.pitchFactor, r.angle, r.fovDiv, r.accelFront,
                      r.accelBack, r.speedFront, r.speedBack});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TiXmlDocument document;
    treeinput::Build(data, size, document);
    CarParameters params;
    CarReport report;
    ReadCarParameters(document, params, report);
    if (params.wheelCount < 0 || params.wheelCount > CarParameters::kMaxWheels || !Finite(params, report)) {
        __builtin_trap();
    }
    return 0;
}
