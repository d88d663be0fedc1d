#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "support/LogCapture.h"

namespace {

class Probe : public CPRefObject {
public:
    explicit Probe(std::vector<std::string>* deaths, std::string name = "probe")
        : deaths_(deaths), name_(std::move(name)) {}
    ~Probe() override {
        if (deaths_ != nullptr) {
            deaths_->push_back(name_);
        }
        delete deletes;
    }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return name_.c_str(); }

    CPRefPtr<Probe> held;
    // Deleted directly with this one, as an owner may delete an object.
    Probe* deletes = nullptr;

private:
    std::vector<std::string>* deaths_;
    std::string name_;
};

class RefObjectTest : public ::testing::Test {
protected:
    void SetUp() override { CollectGarbage(); }
    void TearDown() override { CollectGarbage(); }
    std::vector<std::string> deaths;
};

TEST_F(RefObjectTest, ReleasedObjectLivesUntilCollected) {
    Probe* raw = new Probe(&deaths);
    { CPRefPtr<Probe> ptr(raw); }
    EXPECT_TRUE(raw->IsInGarbage());
    EXPECT_EQ(raw->GetRefCount(), 0);
    EXPECT_TRUE(deaths.empty());
    LogCapture log;
    CollectGarbage();
    EXPECT_EQ(deaths, std::vector<std::string>{"probe"});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "неудаленный объект: класс - probe, размер - " +
                                  std::to_string(sizeof(Probe)) + " bytes");
}

// A fan-out fire frees thousands of shots at once: one line says how many.
TEST_F(RefObjectTest, OneCollectionLogsOneLineCountingEachClass) {
    for (const char* name : {"shot", "gib", "shot", "shot"}) {
        CPRefPtr<Probe> released(new Probe(&deaths, name));
    }
    LogCapture log;
    CollectGarbage();
    EXPECT_EQ(deaths.size(), 4u);
    const std::string size = std::to_string(sizeof(Probe));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"неудаленный объект: класс - shot, размер - " + size +
                                                    " bytes x 3; класс - gib, размер - " + size + " bytes"});
}

TEST_F(RefObjectTest, AcquiredAgainBeforeCollectionIsKept) {
    Probe* raw = new Probe(&deaths);
    CPRefPtr<Probe> keep;
    {
        CPRefPtr<Probe> ptr(raw);
        ptr = nullptr;
        keep = raw;
    }
    LogCapture log;
    CollectGarbage();
    EXPECT_TRUE(deaths.empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(raw->GetRefCount(), 1);
}

TEST_F(RefObjectTest, SelfAssignmentKeepsOnlyReference) {
    CPRefPtr<Probe> ptr(new Probe(&deaths));
    ptr = ptr;
    CollectGarbage();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(ptr->GetRefCount(), 1);
}

TEST_F(RefObjectTest, DoubleReleaseLeavesOneEntryAndNegativeCount) {
    Probe* raw = new Probe(&deaths);
    raw->AddRef();
    raw->Release();
    raw->Release();
    EXPECT_EQ(raw->GetRefCount(), -1);
    EXPECT_EQ(GarbageObjectCount(), 1u);
    raw->AddRef();
    EXPECT_FALSE(raw->IsInGarbage());
    EXPECT_EQ(raw->GetRefCount(), 0);
    CollectGarbage();
    EXPECT_TRUE(deaths.empty());
    raw->Release();
    CollectGarbage();
    EXPECT_EQ(deaths.size(), 1u);
}

TEST_F(RefObjectTest, ChainIsDeletedInOneCollectionInOrder) {
    Probe* first = new Probe(&deaths, "first");
    first->held = new Probe(&deaths, "second");
    first->AddRef();
    first->Release();
    LogCapture log;
    CollectGarbage();
    EXPECT_EQ(deaths, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_LT(log.Lines()[0].find("класс - first"), log.Lines()[0].find("класс - second"));
    EXPECT_EQ(GarbageObjectCount(), 0u);
}

TEST_F(RefObjectTest, DirectDeleteWhileWaitingIsNotDeletedTwice) {
    Probe* raw = new Probe(&deaths);
    raw->AddRef();
    raw->Release();
    ASSERT_TRUE(raw->IsInGarbage());
    delete raw;
    EXPECT_EQ(GarbageObjectCount(), 0u);
    CollectGarbage();
    EXPECT_EQ(deaths.size(), 1u);
}

TEST_F(RefObjectTest, NeverAcquiredObjectIsNeverCollected) {
    const size_t before = LiveObjectCount();
    Probe* raw = new Probe(&deaths);
    EXPECT_EQ(LiveObjectCount(), before + 1);
    CollectGarbage();
    EXPECT_TRUE(deaths.empty());
    delete raw;
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST_F(RefObjectTest, DumpObjectsListsWaitingObjectsAndDeletesNothing) {
    Probe* raw = new Probe(&deaths, "waiting");
    raw->AddRef();
    raw->Release();
    raw->Release();
    LogCapture log;
    DumpObjects();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Удаленный объект: ссылок - -1, класс - waiting, размер - " +
                                  std::to_string(sizeof(Probe)) + " bytes");
    EXPECT_TRUE(deaths.empty());
}

TEST_F(RefObjectTest, EmptyCollectionWritesNothing) {
    LogCapture log;
    CollectGarbage();
    EXPECT_TRUE(log.Lines().empty());
}

// Each object of a model carries its own name in its class's name, so a
// model of thousands of lights frees thousands of classes of one object:
// the line names the largest and sums up the rest.
TEST_F(RefObjectTest, ACollectionOfThousandsOfClassesNamesTheLargestAndCountsTheRest) {
    for (int i = 0; i < 40000; ++i) {
        CPRefPtr<Probe> released(new Probe(&deaths, "light" + std::to_string(i)));
    }
    for (const char* name : {"shot", "gib", "shot", "shot", "gib"}) {
        CPRefPtr<Probe> released(new Probe(&deaths, name));
    }
    LogCapture log;
    CollectGarbage();
    EXPECT_EQ(deaths.size(), 40005u);
    const std::string size = ", размер - " + std::to_string(sizeof(Probe)) + " bytes";
    std::string expected = "неудаленный объект: класс - shot" + size + " x 3; класс - gib" + size + " x 2";
    for (int i = 0; i < 6; ++i) {
        expected += "; класс - light" + std::to_string(i) + size;
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{expected + "; 39994 more classes, 39994 objects"});
}

class MadeSinceTest : public RefObjectTest {
protected:
    // Released, so waiting in the garbage list.
    Probe* Waiting(const char* name) {
        Probe* const probe = new Probe(&deaths, name);
        probe->AddRef();
        probe->Release();
        return probe;
    }
};

// What a refused load made goes with what its deletion lets go that the
// load made too; what the load let go of older goes at the end of the pass.
TEST_F(MadeSinceTest, ObjectsMadeSinceTheMarkGoWithWhatTheirDeletionReleasesAndOlderOnesWait) {
    Waiting("before");
    Probe* const kept = new Probe(&deaths, "kept");
    kept->AddRef();
    const uint64_t mark = ObjectsMade();
    Probe* const first = new Probe(&deaths, "first");
    first->held = new Probe(&deaths, "second");
    first->held->held = kept;
    kept->Release();
    first->AddRef();
    first->Release();
    Waiting("third");

    CollectGarbageMadeSince(mark);

    EXPECT_EQ(deaths, (std::vector<std::string>{"first", "third", "second"}));
    EXPECT_EQ(GarbageObjectCount(), 2u);
    CollectGarbage();
    EXPECT_EQ(deaths, (std::vector<std::string>{"first", "third", "second", "before", "kept"}));
}

TEST_F(MadeSinceTest, AnObjectADestructorDeletesWhileItWaitsIsDeletedOnce) {
    const uint64_t mark = ObjectsMade();
    Probe* const owner = Waiting("owner");
    owner->deletes = Waiting("owned");
    Waiting("last");

    CollectGarbageMadeSince(mark);

    EXPECT_EQ(deaths, (std::vector<std::string>{"owner", "owned", "last"}));
    EXPECT_EQ(GarbageObjectCount(), 0u);
}

}  // namespace
