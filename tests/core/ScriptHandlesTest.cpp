/*
 * Tests the registry that links objects to integer handles for scripts. A handle is given once per
 * object and is positive, and Find gives the object back from its value. A typed Find also checks
 * the object's class. Script references raise the object's reference count, and only those
 * references can be dropped again, one at a time or all at once. A handle names its object until
 * garbage collection deletes the object, and its value is not given to a newer object.
 */
#include <gtest/gtest.h>

#include "core/PRefPtr.h"
#include "core/PScriptHandles.h"
#include "support/TestObjects.h"

namespace {

class ScriptHandlesTest : public ::testing::Test {
protected:
    // Collecting after every test deletes what the test released, so its objects and handles do
    // not carry over into the next test.
    void TearDown() override { CollectGarbage(); }
};

TEST_F(ScriptHandlesTest, HandleIsStableAndNamesItsObject) {
    CPRefPtr<Thing> thing(new Thing);
    const int32_t handle = CPScriptHandles::HandleOf(thing.Get());
    // Zero is what a null object gets, so a live object's handle is above it.
    EXPECT_GT(handle, 0);
    EXPECT_EQ(CPScriptHandles::HandleOf(thing.Get()), handle);
    EXPECT_EQ(CPScriptHandles::Find(handle), thing.Get());
    // Format writes the handle as decimal text, and null as "0".
    EXPECT_EQ(CPScriptHandles::Format(thing.Get()), std::to_string(handle));
    EXPECT_EQ(CPScriptHandles::HandleOf(nullptr), 0);
    EXPECT_EQ(CPScriptHandles::Format(nullptr), "0");
}

TEST_F(ScriptHandlesTest, LookUpChecksTheClass) {
    CPRefPtr<Thing> thing(new Thing);
    const int32_t handle = CPScriptHandles::HandleOf(thing.Get());
    EXPECT_EQ(CPScriptHandles::Find<Thing>(handle), thing.Get());
    // The handle is live, but Find<Other> gives null because the object under it is not of that
    // class.
    EXPECT_EQ(CPScriptHandles::Find<Other>(handle), nullptr);
}

// A released object keeps its handle until the end of the pass; after it
// is deleted the handle names nothing, and a newer object never takes it.
TEST_F(ScriptHandlesTest, HandleDiesWithItsObject) {
    CPRefPtr<Thing> thing(new Thing);
    const int32_t handle = CPScriptHandles::HandleOf(thing.Get());
    // Dropping the last owner does not delete the object at once; it stays findable until the
    // collection runs.
    thing = nullptr;
    EXPECT_NE(CPScriptHandles::Find(handle), nullptr);
    CollectGarbage();
    EXPECT_EQ(CPScriptHandles::Find(handle), nullptr);
    CPRefPtr<Thing> newer(new Thing);
    EXPECT_NE(CPScriptHandles::HandleOf(newer.Get()), handle);
}

TEST_F(ScriptHandlesTest, UnknownValuesNameNothing) {
    // Zero, a negative value and a value that was never handed out all find nothing.
    for (const int32_t value : {0, -1, 123456789}) {
        EXPECT_EQ(CPScriptHandles::Find(value), nullptr) << value;
    }
}

TEST_F(ScriptHandlesTest, ScriptsReleaseOnlyWhatScriptsTook) {
    CPRefPtr<Thing> thing(new Thing);
    // With no script reference taken, the drop refuses and the owner's single reference is left
    // alone.
    EXPECT_FALSE(CPScriptHandles::DropScriptReference(thing.Get()));
    EXPECT_EQ(thing->GetRefCount(), 1);

    CPScriptHandles::TakeScriptReference(thing.Get());
    CPScriptHandles::TakeScriptReference(thing.Get());
    // One reference from the smart pointer plus two script references gives 3.
    EXPECT_EQ(thing->GetRefCount(), 3);
    EXPECT_EQ(CPScriptHandles::ScriptReferences(thing.Get()), 2);
    EXPECT_TRUE(CPScriptHandles::DropScriptReference(thing.Get()));
    EXPECT_TRUE(CPScriptHandles::DropScriptReference(thing.Get()));
    // The third drop finds no script reference left, so it returns false and the count stays at
    // the owner's 1.
    EXPECT_FALSE(CPScriptHandles::DropScriptReference(thing.Get()));
    EXPECT_EQ(thing->GetRefCount(), 1);
}

// What scripts still hold when they are gone is given back, and only that.
TEST_F(ScriptHandlesTest, DroppingAllGivesBackOnlyScriptReferences) {
    CPRefPtr<Thing> held(new Thing);
    CPRefPtr<Thing> untouched(new Thing);
    // Asking for a handle takes no script reference, so this object's count must stay at 1.
    CPScriptHandles::HandleOf(untouched.Get());
    CPScriptHandles::TakeScriptReference(held.Get());
    CPScriptHandles::TakeScriptReference(held.Get());

    CPScriptHandles::DropAllScriptReferences();

    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(CPScriptHandles::ScriptReferences(held.Get()), 0);
    EXPECT_EQ(untouched->GetRefCount(), 1);
}

// An object only scripts held goes with the next collection.
TEST_F(ScriptHandlesTest, DroppingAllLetsScriptOnlyObjectsGo) {
    // The new Thing has no owner outside scripts. The script reference alone keeps it alive, so
    // once every script reference is dropped, the collection deletes it.
    const int32_t handle = CPScriptHandles::HandleOf(new Thing);
    CPScriptHandles::TakeScriptReference(CPScriptHandles::Find(handle));

    CPScriptHandles::DropAllScriptReferences();
    CollectGarbage();

    EXPECT_EQ(CPScriptHandles::Find(handle), nullptr);
}

}  // namespace
