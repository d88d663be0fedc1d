#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "scene/PRenderable.h"
#include "script/PLuaScript.h"

// The scene object every drawable thing is built on. So far it carries what
// the renderer reads: visibility, the static flag, the kind, the render part,
// the children and the level-of-detail list (the object itself first); and
// its name and attached script.
class CPGameObject : public CPRefObject {
public:
    enum Kind : int32_t {
        KindMesh = 0,
        KindAnimatedMesh = 1,
        KindLight = 2,
        KindSprite = 3,
        KindParticles = 4,
        KindGroup = 5,
    };

    explicit CPGameObject(Kind kind, const std::string& name = std::string())
        : kind_(kind), name_(name), typeName_("CPGameObject - " + name) {}

    int32_t GetObjectSize() const override { return sizeof(CPGameObject); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    const std::string& GetName() const { return name_; }
    Kind GetKind() const { return kind_; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsStatic() const { return static_; }
    void SetStatic(bool isStatic) { static_ = isStatic; }

    const CPRefPtr<CPRenderable>& GetRenderable() const { return renderable_; }
    void SetRenderable(const CPRefPtr<CPRenderable>& renderable) { renderable_ = renderable; }

    const std::vector<CPRefPtr<CPGameObject>>& GetChildren() const { return children_; }
    void AddChild(const CPRefPtr<CPGameObject>& child) { children_.push_back(child); }
    // Entries after the first: the object's coarser copies.
    const std::vector<CPRefPtr<CPGameObject>>& GetLevelsOfDetail() const { return lods_; }
    void AddLevelOfDetail(const CPRefPtr<CPGameObject>& lod) { lods_.push_back(lod); }

    // The script manager keeps every script for the whole run, so the
    // object holds its script without a reference.
    CPRefPtr<CPLuaScript> GetScript() const { return script_; }
    // A scripted object moves: this object and its descendants lose the
    // static flag. Without a script nothing changes.
    void SetScript(const CPRefPtr<CPLuaScript>& script) {
        if (!script) {
            return;
        }
        ClearStaticFlags();
        script_ = script.Get();
    }

private:
    void ClearStaticFlags() {
        static_ = false;
        for (const CPRefPtr<CPGameObject>& child : children_) {
            child->ClearStaticFlags();
        }
    }

    Kind kind_;
    std::string name_;
    bool visible_ = true;
    bool static_ = false;
    CPRefPtr<CPRenderable> renderable_;
    std::vector<CPRefPtr<CPGameObject>> children_;
    std::vector<CPRefPtr<CPGameObject>> lods_;
    CPLuaScript* script_ = nullptr;
    std::string typeName_;
};
