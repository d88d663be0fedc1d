#pragma once

#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "interface/PWindow.h"
#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"

// A screen interface: a game object whose render part is one quad batch
// made of its visible windows and buttons, in the order they were added
// (later ones drawn over earlier ones). Its windows send their commands to
// its own script.
class CPInterface : public CPGameObject {
public:
    // Indices are 16-bit: four vertices a quad.
    static constexpr size_t kMaxQuads = 16384;

    CPInterface();
    // Its windows may outlive it in a script's hands: they forget it.
    ~CPInterface() override;

    int32_t GetObjectSize() const override { return sizeof(CPInterface); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    void AddElement(const CPRefPtr<CPWindow>& element) { elements_.push_back(element); }
    const std::vector<CPRefPtr<CPWindow>>& GetElements() const { return elements_; }
    const CPRefPtr<CPRenderObject>& GetQuadBatch() const { return quadBatch_; }

    // Rebuilds the quad batch: one quad a visible element, at its position.
    void UpdateBuffers();

private:
    CPRefPtr<CPRenderObject> quadBatch_;
    std::vector<CPRefPtr<CPWindow>> elements_;
    std::string typeName_;
};
