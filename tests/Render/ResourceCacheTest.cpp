/*
 * Tests the resource cache through a fake resource whose Load succeeds only for names in a static
 * file set, with "error.fx" named as the fallback on every lookup. Each fake removes its own name
 * from the one static cache in its destructor, so an entry lasts until CollectGarbage deletes the
 * released object. The tests check that lookups match on exact text, that a released object comes
 * back within the same pass, and that a failed load is answered by the fallback.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Render/PResourceCache.h"

namespace {

// A resource whose files are the names in Files(); it leaves the cache in
// its destructor, as the managers' resources do.
class FakeResource : public CPRefObject {
public:
    ~FakeResource() override { Cache().Remove(name_); }
    int32_t GetObjectSize() const override { return sizeof(FakeResource); }
    const char* GetTypeName() const override { return "FakeResource"; }

    // The name is stored before the check, so a failed object still carries the requested name,
    // and its destructor removes that entry.
    bool Load(const std::string& name) {
        name_ = name;
        return Files().count(name) != 0;
    }
    const std::string& GetName() const { return name_; }

    static CPResourceCache<FakeResource>& Cache() {
        static CPResourceCache<FakeResource> cache;
        return cache;
    }
    static std::set<std::string>& Files() {
        static std::set<std::string> files;
        return files;
    }

private:
    std::string name_;
};

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override { FakeResource::Files() = {"a.fx", "error.fx"}; }
    // Garbage is collected first so destructors remove their own entries; Clear then drops
    // whatever the cache still holds.
    void TearDown() override {
        CollectGarbage();
        FakeResource::Cache().Clear();
    }

    static CPRefPtr<FakeResource> Get(const std::string& name) { return FakeResource::Cache().Get(name, "error.fx"); }
};

TEST_F(ResourceCacheTest, SameTextGivesOneObjectAndOtherTextsOthers) {
    CPRefPtr<FakeResource> a = Get("a.fx");
    EXPECT_EQ(Get("a.fx"), a);
    EXPECT_EQ(a->GetName(), "a.fx");
    // Keys are compared as whole text: a suffix or a change of case each gives a separate object.
    EXPECT_NE(Get("a.fx,shared").Get(), a.Get());
    EXPECT_NE(Get("A.fx").Get(), a.Get());
}

TEST_F(ResourceCacheTest, DroppingTheLastHolderRemovesTheEntryAtTheEndOfThePass) {
    FakeResource* first = Get("a.fx").Get();
    // Released but not yet deleted: the same pass gets the object back.
    CPRefPtr<FakeResource> revived = Get("a.fx");
    EXPECT_EQ(revived.Get(), first);
    revived = nullptr;
    CollectGarbage();
    EXPECT_EQ(FakeResource::Cache().Find("a.fx"), nullptr);
    EXPECT_NE(Get("a.fx"), nullptr);
}

TEST_F(ResourceCacheTest, FailedLoadIsAnsweredByTheFallbackForTheRestOfThePass) {
    CPRefPtr<FakeResource> missing = Get("broken.fx");
    EXPECT_EQ(missing->GetName(), "error.fx");
    EXPECT_EQ(Get("broken.fx"), missing);
    CollectGarbage();  // the failed first object leaves and takes the entry
    EXPECT_EQ(FakeResource::Cache().Find("broken.fx"), nullptr);
    FakeResource::Files().insert("broken.fx");
    EXPECT_EQ(Get("broken.fx")->GetName(), "broken.fx");
}

}  // namespace
