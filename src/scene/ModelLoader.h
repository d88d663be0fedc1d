#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "scene/PGameObject.h"

// Where models come from: the mesh library in the game, a few hand-made
// objects in tests.
class ModelLoader {
public:
    virtual ~ModelLoader() = default;

    // A new object tree of the named model description on the render layer.
    virtual CPRefPtr<CPGameObject> LoadModel(const std::string& name, int32_t layer) = 0;
};
