/*
 * Fills CarParameters and CarReport from a parsed car XML document. Each value is looked up by a
 * fixed element path and attribute name. It overwrites its field only when the element exists and
 * the attribute holds a finite number, so fields that are not given keep the values they held on
 * entry. The report's values are read only when the speed element gives an angle.
 */
#include "game/CarParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include <tinyxml.h>

namespace {

// The first child of each name in turn; a missing step or one that is no
// element ends the path.
const TiXmlElement* Path(const TiXmlDocument& document, std::initializer_list<const char*> names) {
    const TiXmlNode* node = &document;
    for (const char* name : names) {
        const TiXmlNode* const child = node->FirstChild(name);
        // A child of that name that is not an element ends the path as if it were missing.
        if (child == nullptr || child->ToElement() == nullptr) {
            return nullptr;
        }
        node = child;
    }
    return node->ToElement();
}

bool ReadNumber(const TiXmlElement* element, const char* name, double& value) {
    double read = 0.0;
    // Non-finite values such as inf or nan are refused, which leaves the field as it was.
    if (element == nullptr || element->QueryDoubleAttribute(name, &read) != TIXML_SUCCESS || !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}

void Read(const TiXmlElement* element, const char* name, float& field) {
    double value = 0.0;
    if (ReadNumber(element, name, value)) {
        field = static_cast<float>(value);
    }
}

void ReadWheelCount(const TiXmlElement* element, int32_t& count) {
    double value = 0.0;
    if (ReadNumber(element, "count", value)) {
        // The fraction is dropped and the result is held between 0 and kMaxWheels: "-2" gives 0,
        // and "3.9" gives 3 when kMaxWheels is at least 3.
        count = static_cast<int32_t>(std::clamp(std::trunc(value), 0.0, double{CarParameters::kMaxWheels}));
    }
}

void ReadFixed(const TiXmlElement* element, CarParameters& params) {
    const char* const text = element != nullptr ? element->Attribute("fixed") : nullptr;
    if (text == nullptr) {
        return;
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Matched ignoring case; any other value clears both flags, while an absent attribute leaves
    // them as they were.
    params.fixedAtMinimum = lower == "min";
    params.fixedAtMaximum = lower == "max";
}

void ReadGeometry(const TiXmlDocument& document, CarParameters& params) {
    const TiXmlElement* const wheels = Path(document, {"physics", "geometry", "wheels"});
    ReadWheelCount(wheels, params.wheelCount);
    Read(wheels, "x", params.sensorInset);
    Read(wheels, "y", params.sensorHeight);
    Read(wheels, "length", params.suspensionLength);
    Read(wheels, "radius", params.wheelRadius);
    Read(wheels, "front_min_radius", params.frontMinOffset);
    Read(wheels, "back_min_radius", params.rearMinOffset);
    Read(wheels, "width", params.width);
    ReadFixed(wheels, params);
}

void ReadReport(const TiXmlDocument& document, const TiXmlElement* speed, CarReport& report) {
    double angle = 0.0;
    // present is overwritten on every call and is false when there is no speed element or no
    // angle; the report's other fields are then left untouched.
    report.present = ReadNumber(speed, "angle", angle);
    if (!report.present) {
        return;
    }
    report.angle = static_cast<float>(angle);
    Read(Path(document, {"camera"}), "fov_div", report.fovDiv);
    // The report takes its accel_ and speed_ attributes from the same acceleration element whose
    // front, back and brake values feed the parameters.
    const TiXmlElement* const acceleration = Path(document, {"physics", "params", "acceleration"});
    Read(acceleration, "accel_front", report.accelFront);
    Read(acceleration, "accel_back", report.accelBack);
    Read(acceleration, "speed_front", report.speedFront);
    Read(acceleration, "speed_back", report.speedBack);
}

}  // namespace

void ReadCarParameters(const TiXmlDocument& document, CarParameters& params, CarReport& report) {
    ReadGeometry(document, params);
    const TiXmlElement* const physics = Path(document, {"physics"});
    const char* const debug = physics != nullptr ? physics->Attribute("debug") : nullptr;
    // Only the exact lowercase "true" sets debug; any other value, or none, clears it.
    params.debug = debug != nullptr && std::string(debug) == "true";
    const TiXmlElement* const wheels = Path(document, {"physics", "params", "wheels"});
    Read(wheels, "spring1", params.frontSpring);
    Read(wheels, "spring2", params.rearSpring);
    Read(wheels, "damping", params.damping);
    const TiXmlElement* const speed = Path(document, {"physics", "params", "speed"});
    Read(speed, "max_front_speed", params.maxForwardSpeed);
    Read(speed, "max_rear_speed", params.maxReverseSpeed);
    // Passed the speed element already found, so the report's presence follows the same element as
    // the speed limits.
    ReadReport(document, speed, report);
    const TiXmlElement* const friction = Path(document, {"physics", "params", "friction"});
    Read(friction, "front", params.frontGrip);
    Read(friction, "back", params.rearGrip);
    Read(friction, "slide", params.slideLimit);
    const TiXmlElement* const acceleration = Path(document, {"physics", "params", "acceleration"});
    Read(acceleration, "front", params.frontAcceleration);
    Read(acceleration, "back", params.rearAcceleration);
    Read(acceleration, "brake", params.brakeForce);
    const TiXmlElement* const inertion = Path(document, {"physics", "params", "inertion"});
    Read(inertion, "yaw", params.yawFactor);
    Read(inertion, "pitch", params.pitchFactor);
    const TiXmlElement* const shadow = Path(document, {"render", "shadow"});
    // The shadow name keeps its value when the element or its attribute is missing.
    if (const char* const name = shadow != nullptr ? shadow->Attribute("name") : nullptr) {
        params.shadowName = name;
    }
}
