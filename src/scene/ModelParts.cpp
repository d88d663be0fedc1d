#include "scene/ModelParts.h"

#include <algorithm>
#include <vector>

ModelParts::ModelParts(const CPRefPtr<CPGameObject>& root) {
    places_[root.Get()] = Place{nullptr, 1, next_++};
    // Parents before children, children in order: each part is indexed as
    // if it had just been attached as its parent's last child.
    std::vector<CPGameObject*> pending{root.Get()};
    while (!pending.empty()) {
        CPGameObject* const parent = pending.back();
        pending.pop_back();
        const auto& children = parent->GetChildren();
        for (const CPRefPtr<CPGameObject>& child : children) {
            Index(parent, child.Get());
        }
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.push_back(child->Get());
        }
    }
}

CPGameObject* ModelParts::Find(const std::string& name) const {
    const auto found = names_.find(name);
    return found == names_.end() ? nullptr : found->second;
}

void ModelParts::Attach(CPGameObject& parent, const CPRefPtr<CPGameObject>& part) {
    parent.AddChild(part);
    Index(&parent, part.Get());
}

void ModelParts::Index(const CPGameObject* parent, CPGameObject* part) {
    places_[part] = Place{parent, places_.at(parent).level + 1, next_++};
    CPGameObject*& named = names_[part->GetName()];
    if (named == nullptr || FoundBefore(part, named)) {
        named = part;
    }
}

const CPGameObject* ModelParts::AtLevel(const CPGameObject* part, int32_t level) const {
    while (places_.at(part).level > level) {
        part = Parent(part);
    }
    return part;
}

// FindChild takes a direct child of the name first (the last one added),
// else searches each child's subtree in order. So the new part wins when
// its parent is the found part's parent or an ancestor of it, and else
// when, below the two parts' nearest common ancestor, its branch comes
// first; the found part keeps its place when it is a direct child there.
bool ModelParts::FoundBefore(const CPGameObject* part, const CPGameObject* found) const {
    const CPGameObject* const parent = Parent(part);
    const int32_t parentLevel = places_.at(parent).level;
    if (parentLevel < places_.at(found).level && AtLevel(found, parentLevel) == parent) {
        return true;
    }
    const int32_t level = std::min(parentLevel, places_.at(found).level);
    const CPGameObject* mine = AtLevel(part, level);
    const CPGameObject* theirs = AtLevel(found, level);
    while (Parent(mine) != Parent(theirs)) {
        mine = Parent(mine);
        theirs = Parent(theirs);
    }
    return theirs != found && places_.at(mine).order < places_.at(theirs).order;
}
