/*
 * Checks CPGameObject::IntersectRay against RayQuery: on a hit, the query's length is cut to the
 * hit distance and hitObject, scriptedObject and hitPlane are filled. Every query comes from
 * DownAt, so a box of half 0.5 centred at height h is hit on its top face at length 10 - (h +
 * 0.5). Because length shrinks with each hit, a later object counts only if it is nearer. That
 * lets one query run over several objects in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/RayQuery.h"
#include "scene/SceneObjects.h"
#include "script/PScriptManager.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::BoxObject;

// A ray straight down from z = 10 through (x, y).
RayQuery DownAt(float x, float y, float length = 100.0f) {
    RayQuery query;
    query.origin = D3DXVECTOR3(x, y, 10);
    query.direction = D3DXVECTOR3(0, 0, -1);
    query.length = length;
    return query;
}

class RayPickTest : public ::testing::Test {
protected:
    void TearDown() override { CollectGarbage(); }
};

TEST_F(RayPickTest, TheHitPointLiesOnTheFaceHit) {
    const CPRefPtr<CPGameObject> box = BoxObject("box", D3DXVECTOR3(0, 0, 0));
    box->UpdateTransform();
    RayQuery query = DownAt(0.1f, 0.3f);
    ASSERT_TRUE(box->IntersectRay(query));
    EXPECT_EQ(query.hitObject, box);
    EXPECT_EQ(query.scriptedObject, box) << "a root without a script stands for itself";
    // The box's top face is at z = 0.5, so the hit distance is 10 - 0.5 = 9.5.
    EXPECT_NEAR(query.length, 9.5f, 1e-5f);
    // A positive c means the plane's normal points up, back toward the ray's origin.
    EXPECT_GT(query.hitPlane.c, 0.0f);
    const D3DXVECTOR3 point = query.origin + query.direction * query.length;
    EXPECT_NEAR(point.z, 0.5f, 1e-5f);
}

// Two boxes on one ray, tested in either order: the upper one is hit.
class NearestWinsTest : public RayPickTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NearestWinsTest, WhateverTheOrder) {
    const CPRefPtr<CPGameObject> upper = BoxObject("upper", D3DXVECTOR3(0, 0, 3));
    const CPRefPtr<CPGameObject> lower = BoxObject("lower", D3DXVECTOR3(0, 0, 0));
    upper->UpdateTransform();
    lower->UpdateTransform();
    const bool upperFirst = GetParam();
    RayQuery query = DownAt(0.1f, 0.3f);
    (upperFirst ? upper : lower)->IntersectRay(query);
    (upperFirst ? lower : upper)->IntersectRay(query);
    EXPECT_EQ(query.hitObject, upper);
    // The upper box's top at 3.5 gives 6.5. With the lower box first, its 9.5 is replaced by 6.5;
    // with the upper box first, the lower box's 9.5 is not nearer and is ignored.
    EXPECT_NEAR(query.length, 6.5f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(RayPick, NearestWinsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("NearerFirst") : std::string("FartherFirst");
                         });

TEST_F(RayPickTest, ChildrenAreTriedOnlyAfterTheirParentIsHit) {
    // A group without part volumes hides a child that lies on the ray.
    const CPRefPtr<CPGameObject> group(new CPGameObject("group"));
    group->AddChild(BoxObject("inside", D3DXVECTOR3(0, 0, 0)));
    group->UpdateTransform();
    RayQuery query = DownAt(0.1f, 0.3f);
    // The group has no volume for the ray to hit, so its child is never tried.
    EXPECT_FALSE(group->IntersectRay(query));
    EXPECT_FALSE(query.hitObject);

    // A child in front of its parent's face replaces the parent; one lying
    // only behind the face hit is not reported, whatever its place in order.
    const CPRefPtr<CPGameObject> parent = BoxObject("parent", D3DXVECTOR3(0, 0, 0));
    const CPRefPtr<CPGameObject> above = BoxObject("above", D3DXVECTOR3(0, 0, 2));
    parent->AddChild(above);
    parent->AddChild(BoxObject("below", D3DXVECTOR3(0, 0, -2)));
    parent->UpdateTransform();
    query = DownAt(0.1f, 0.3f);
    ASSERT_TRUE(parent->IntersectRay(query));
    EXPECT_EQ(query.hitObject, above);
    // The parent's top face is hit at 9.5, and the child above, with its top at 2.5, is nearer at
    // 7.5 and replaces it. The child below has its top at -1.5, 11.5 along the ray, and loses.
    EXPECT_NEAR(query.length, 7.5f, 1e-5f);

    const CPRefPtr<CPGameObject> plate = BoxObject("plate", D3DXVECTOR3(0, 0, 0));
    plate->AddChild(BoxObject("under", D3DXVECTOR3(0, 0, -2)));
    plate->UpdateTransform();
    query = DownAt(0.1f, 0.3f);
    ASSERT_TRUE(plate->IntersectRay(query));
    EXPECT_EQ(query.hitObject, plate);
    // The only child lies behind the plate's face, so the plate stays the hit at 9.5.
    EXPECT_NEAR(query.length, 9.5f, 1e-5f);
}

TEST_F(RayPickTest, SkippedObjectsAreNeverHit) {
    const CPRefPtr<CPGameObject> box = BoxObject("box", D3DXVECTOR3(0, 0, 0));
    box->UpdateTransform();
    RayQuery ignoring = DownAt(0.1f, 0.3f);
    // The ignore pointer excludes this object even though the ray would hit it.
    ignoring.ignore = box.Get();
    EXPECT_FALSE(box->IntersectRay(ignoring));

    box->SetCollidable(false);
    RayQuery query = DownAt(0.1f, 0.3f);
    EXPECT_FALSE(box->IntersectRay(query));

    box->SetCollidable(true);
    // A ray of length 9 ends 0.5 short of the face at 9.5.
    RayQuery tooShort = DownAt(0.1f, 0.3f, 9.0f);
    EXPECT_FALSE(box->IntersectRay(tooShort));
    // The origin is left at its default, which the expectation below treats as inside the box.
    RayQuery inside;
    inside.direction = D3DXVECTOR3(0, 0, -1);
    inside.length = 100.0f;
    EXPECT_FALSE(box->IntersectRay(inside)) << "a ray starting inside hits no face";
}

TEST_F(RayPickTest, TheScriptedObjectIsTheNearestAncestorWithAScript) {
    CPScriptManager manager;
    const CPRefPtr<CPGameObject> root(new CPGameObject("root"));
    const CPRefPtr<CPGameObject> middle(new CPGameObject("middle"));
    const CPRefPtr<CPGameObject> part = BoxObject("part", D3DXVECTOR3(0, 0, 0));
    middle->AddChild(part);
    root->AddChild(middle);
    root->UpdateTransform();
    // With no scripted object in the chain, the topmost ancestor is returned.
    EXPECT_EQ(part->FindScriptedAncestor(), root);

    middle->SetScript(LoadTestScript("door", "Update()"));
    RayQuery query = DownAt(0.1f, 0.3f);
    // IntersectRay is called on the part itself, yet scriptedObject still walks up past the part
    // to middle, the nearest ancestor with a script.
    part->IntersectRay(query);
    EXPECT_EQ(query.hitObject, part);
    EXPECT_EQ(query.scriptedObject, middle);
}

}  // namespace
