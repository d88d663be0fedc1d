/*
 * Keeps one registry reachable through Instance, plus a map from names to animations that the
 * animations fill and empty themselves. GetAnimation reuses an entry found by name or makes a new
 * one, whose constructor enters it.
 */
#include "scene/PAnimationRegistry.h"

#include "scene/PAnimation.h"

namespace {

CPAnimationRegistry* g_AnimationRegistry = nullptr;

}  // namespace

CPAnimationRegistry::CPAnimationRegistry() { g_AnimationRegistry = this; }

CPAnimationRegistry::~CPAnimationRegistry() {
    animations_.clear();
    // A registry made since then keeps its place.
    if (g_AnimationRegistry == this) {
        g_AnimationRegistry = nullptr;
    }
}

CPAnimationRegistry* CPAnimationRegistry::Instance() { return g_AnimationRegistry; }

CPRefPtr<CPAnimation> CPAnimationRegistry::GetAnimation(const std::string& name, CPFileReader& reader,
                                                         uint32_t diffuse) {
    CPRefPtr<CPAnimation> animation = Find(name);
    if (!animation) {
        animation = new CPAnimation(name);
    }
    // A found animation is reread in place, so its earlier holders see the new frames or, on
    // failure, none.
    if (!animation->Read(reader, diffuse)) {
        return nullptr;
    }
    return animation;
}

CPAnimation* CPAnimationRegistry::Find(const std::string& name) const {
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

void CPAnimationRegistry::Enter(CPAnimation* animation) { animations_[animation->GetName()] = animation; }

void CPAnimationRegistry::Leave(const CPAnimation* animation) {
    const auto found = animations_.find(animation->GetName());
    // Only the animation that the name maps to is erased; an older one replaced by Enter leaves
    // the newer entry alone.
    if (found != animations_.end() && found->second == animation) {
        animations_.erase(found);
    }
}
