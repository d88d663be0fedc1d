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
    }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return name_.c_str(); }

    CPRefPtr<Probe> held;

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

}  // namespace
