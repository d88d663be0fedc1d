// A model's parts found by name without a search give what the search from
// the root gives, however names repeat and wherever parts are hung.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scene/ModelParts.h"

namespace {

// Few names, so they repeat at every depth and across branches.
const char* const kNames[] = {"a", "b", "c", "d"};

CPRefPtr<CPGameObject> Part(std::mt19937& random) {
    return CPRefPtr<CPGameObject>(new CPGameObject(kNames[random() % 4]));
}

// Each name's part as FindChild on the root gives it, and as the index does.
void ExpectSameAsTheSearch(const CPRefPtr<CPGameObject>& root, const ModelParts& parts, int step) {
    for (const char* name : kNames) {
        EXPECT_EQ(parts.Find(name), root->FindChild(name).Get()) << name << " after step " << step;
    }
}

TEST(ModelPartsTest, FindsWhatTheSearchFromTheRootFinds) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        // A tree read before the index is made, then parts hung through it.
        const CPRefPtr<CPGameObject> root(new CPGameObject("root"));
        std::vector<CPGameObject*> nodes{root.Get()};
        for (int i = 0; i < 30; ++i) {
            const CPRefPtr<CPGameObject> part = Part(random);
            nodes[random() % nodes.size()]->AddChild(part);
            nodes.push_back(part.Get());
        }
        ModelParts parts(root);
        ExpectSameAsTheSearch(root, parts, 0);
        for (int step = 1; step <= 60; ++step) {
            const CPRefPtr<CPGameObject> part = Part(random);
            parts.Attach(*nodes[random() % nodes.size()], part);
            nodes.push_back(part.Get());
            ExpectSameAsTheSearch(root, parts, step);
        }
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
    }
}

TEST(ModelPartsTest, KeepsEachPartsLevel) {
    const CPRefPtr<CPGameObject> root(new CPGameObject("root"));
    const CPRefPtr<CPGameObject> arm(new CPGameObject("arm"));
    root->AddChild(arm);
    ModelParts parts(root);
    const CPRefPtr<CPGameObject> hand(new CPGameObject("hand"));
    parts.Attach(*parts.Find("arm"), hand);
    EXPECT_EQ(parts.LevelOf(*root), 1);
    EXPECT_EQ(parts.LevelOf(*arm), 2);
    EXPECT_EQ(parts.LevelOf(*hand), 3);
    EXPECT_EQ(hand->GetParent(), arm);
    EXPECT_EQ(parts.Find("root"), nullptr) << "the root is not among its parts";
}

}  // namespace
