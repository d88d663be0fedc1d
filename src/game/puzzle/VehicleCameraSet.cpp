/*
 * Fills a VehicleCameraSet from a vehicle description. It looks for a "camera" element at the
 * document's top first, then under its root element, and hands that element to ReadFiniteAttribute
 * once for each of three attributes.
 */
#include "game/puzzle/VehicleCameraSet.h"

#include <tinyxml.h>

#include "scene/DescriptionDocument.h"

namespace {

// The camera element at the top of the description, or under its root.
const TiXmlElement* CameraElement(const TiXmlDocument& description) {
    if (const TiXmlElement* const camera = description.FirstChildElement("camera")) {
        return camera;
    }
    // An element at the top wins over one under the root. A document with no root, or with no
    // camera under it, yields null, and each ReadFiniteAttribute call below is handed that null.
    const TiXmlElement* const root = description.RootElement();
    return root != nullptr ? root->FirstChildElement("camera") : nullptr;
}

}  // namespace

void ReadCameraPresets(const TiXmlDocument& description, VehicleCameraSet& set) {
    const TiXmlElement* const camera = CameraElement(description);
    ReadFiniteAttribute(camera, "distance", set.Distance);
    ReadFiniteAttribute(camera, "height", set.Height);
    ReadFiniteAttribute(camera, "angle", set.Angle);
}
