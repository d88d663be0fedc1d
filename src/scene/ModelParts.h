#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/PRefPtr.h"
#include "scene/PGameObject.h"

// The parts of a model being built, found by name as FindChild on its root
// would find them, but with one look-up instead of a search of the tree:
// the records of a description (sprites, lights) that name the part they
// hang from cost the same however many parts came before. Each part's
// level is kept (the root is level 1), so the caller can ask the nesting
// door before a part goes deeper. Attaching a part costs at most a walk up
// the levels.
class ModelParts {
public:
    // Indexes the tree under the root as it stands.
    explicit ModelParts(const CPRefPtr<CPGameObject>& root);

    // What FindChild(name) on the root would give; null when nothing does.
    // The root itself is not among its parts.
    CPGameObject* Find(const std::string& name) const;
    // The root or an indexed part's level.
    int32_t LevelOf(const CPGameObject& part) const { return places_.at(&part).level; }
    // Adds the part as the last child of parent, the root or an indexed part.
    void Attach(CPGameObject& parent, const CPRefPtr<CPGameObject>& part);

private:
    struct Place {
        const CPGameObject* parent;
        int32_t level;
        // Grows with each part indexed, so siblings keep their order.
        uint64_t order;
    };

    void Index(const CPGameObject* parent, CPGameObject* part);
    // Whether FindChild would now give the part, just added as a last
    // child, before the part it gave so far under the same name.
    bool FoundBefore(const CPGameObject* part, const CPGameObject* found) const;
    const CPGameObject* Parent(const CPGameObject* part) const { return places_.at(part).parent; }
    // The part's ancestor at a level (the part itself at its own).
    const CPGameObject* AtLevel(const CPGameObject* part, int32_t level) const;

    std::unordered_map<const CPGameObject*, Place> places_;
    std::unordered_map<std::string, CPGameObject*> names_;
    uint64_t next_ = 0;
};
