#include "game/vehicles/CarParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include <tinyxml.h>

#include "scene/DescriptionDocument.h"

namespace {

// The first child of each name in turn; a missing step or one that is no
// element ends the path.
const TiXmlElement* Path(const TiXmlDocument& document, std::initializer_list<const char*> names) {
    const TiXmlNode* node = &document;
    for (const char* name : names) {
        const TiXmlNode* const child = node->FirstChild(name);
        if (child == nullptr || child->ToElement() == nullptr) {
            return nullptr;
        }
        node = child;
    }
    return node->ToElement();
}

bool ReadNumber(const TiXmlElement* element, const char* name, double& value) {
    double read = 0.0;
    if (element == nullptr || element->QueryDoubleAttribute(name, &read) != TIXML_SUCCESS || !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}

void ReadWheelCount(const TiXmlElement* element, int32_t& count) {
    double value = 0.0;
    if (ReadNumber(element, "count", value)) {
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
    params.fixedAtMinimum = lower == "min";
    params.fixedAtMaximum = lower == "max";
}

void ReadGeometry(const TiXmlDocument& document, CarParameters& params) {
    const TiXmlElement* const wheels = Path(document, {"physics", "geometry", "wheels"});
    ReadWheelCount(wheels, params.wheelCount);
    ReadFiniteAttribute(wheels, "x", params.sensorInset);
    ReadFiniteAttribute(wheels, "y", params.sensorHeight);
    ReadFiniteAttribute(wheels, "length", params.suspensionLength);
    ReadFiniteAttribute(wheels, "radius", params.wheelRadius);
    ReadFiniteAttribute(wheels, "front_min_radius", params.frontMinOffset);
    ReadFiniteAttribute(wheels, "back_min_radius", params.rearMinOffset);
    ReadFiniteAttribute(wheels, "width", params.width);
    ReadFixed(wheels, params);
}

void ReadReport(const TiXmlDocument& document, const TiXmlElement* speed, CarReport& report) {
    report.present = ReadFiniteAttribute(speed, "angle", report.angle);
    if (!report.present) {
        return;
    }
    ReadFiniteAttribute(Path(document, {"camera"}), "fov_div", report.fovDiv);
    const TiXmlElement* const acceleration = Path(document, {"physics", "params", "acceleration"});
    ReadFiniteAttribute(acceleration, "accel_front", report.accelFront);
    ReadFiniteAttribute(acceleration, "accel_back", report.accelBack);
    ReadFiniteAttribute(acceleration, "speed_front", report.speedFront);
    ReadFiniteAttribute(acceleration, "speed_back", report.speedBack);
}

}  // namespace

void ReadCarParameters(const TiXmlDocument& document, CarParameters& params, CarReport& report) {
    ReadGeometry(document, params);
    const TiXmlElement* const physics = Path(document, {"physics"});
    const char* const debug = physics != nullptr ? physics->Attribute("debug") : nullptr;
    params.debug = debug != nullptr && std::string(debug) == "true";
    const TiXmlElement* const wheels = Path(document, {"physics", "params", "wheels"});
    ReadFiniteAttribute(wheels, "spring1", params.frontSpring);
    ReadFiniteAttribute(wheels, "spring2", params.rearSpring);
    ReadFiniteAttribute(wheels, "damping", params.damping);
    const TiXmlElement* const speed = Path(document, {"physics", "params", "speed"});
    ReadFiniteAttribute(speed, "max_front_speed", params.maxForwardSpeed);
    ReadFiniteAttribute(speed, "max_rear_speed", params.maxReverseSpeed);
    ReadReport(document, speed, report);
    const TiXmlElement* const friction = Path(document, {"physics", "params", "friction"});
    ReadFiniteAttribute(friction, "front", params.frontGrip);
    ReadFiniteAttribute(friction, "back", params.rearGrip);
    ReadFiniteAttribute(friction, "slide", params.slideLimit);
    const TiXmlElement* const acceleration = Path(document, {"physics", "params", "acceleration"});
    ReadFiniteAttribute(acceleration, "front", params.frontAcceleration);
    ReadFiniteAttribute(acceleration, "back", params.rearAcceleration);
    ReadFiniteAttribute(acceleration, "brake", params.brakeForce);
    const TiXmlElement* const inertion = Path(document, {"physics", "params", "inertion"});
    ReadFiniteAttribute(inertion, "yaw", params.yawFactor);
    ReadFiniteAttribute(inertion, "pitch", params.pitchFactor);
    const TiXmlElement* const shadow = Path(document, {"render", "shadow"});
    if (const char* const name = shadow != nullptr ? shadow->Attribute("name") : nullptr) {
        params.shadowName = name;
    }
}
