#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/PRefPtr.h"
#include "core/TextUtils.h"
#include "support/AllocationWatch.h"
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
        if (remakes != nullptr) {
            const CPRefPtr<Probe> remade(new Probe(deaths_, remakes));
        }
    }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return name_.c_str(); }

    CPRefPtr<Probe> held;
    // Deleted directly with this one, as an owner may delete an object.
    Probe* deletes = nullptr;
    // Made and released when this one is deleted.
    const char* remakes = nullptr;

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

// A destructor may delete the object waiting next and make another, which
// the heap may place where the deleted one was: the line counts each object
// the collection deleted by its own class.
TEST_F(RefObjectTest, AnObjectMadeWhereADeletedOneWaitedIsCountedAsItself) {
    Probe* const first = new Probe(&deaths, "first");
    Probe* const second = new Probe(&deaths, "gib");
    first->deletes = second;
    first->remakes = "shot";
    for (Probe* const waiting : {new Probe(&deaths, "shot"), first, second}) {
        waiting->AddRef();
        waiting->Release();
    }
    LogCapture log;
    CollectGarbage();
    EXPECT_EQ(deaths, (std::vector<std::string>{"shot", "first", "gib", "shot"}));
    const std::string size = ", размер - " + std::to_string(sizeof(Probe)) + " bytes";
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"неудаленный объект: класс - shot" + size + " x 2; класс - first" + size});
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

// Objects named by a hostile data file's 200,000-character texture names,
// ten names, the first on two objects: one line within the log's bound
// names the largest, clipped, and sums up the rest.
TEST_F(RefObjectTest, ACollectionOfHugeNamesLogsOneShortLineThatAddsUp) {
    std::vector<std::string> names;
    for (char letter = 'a'; letter < 'k'; ++letter) {
        names.push_back(std::string(200000, letter));
    }
    for (const std::string& name : names) {
        CPRefPtr<Probe> released(new Probe(nullptr, name));
    }
    CPRefPtr<Probe> again(new Probe(nullptr, names[0]));
    again = nullptr;
    LogCapture log;
    CollectGarbage();
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_LE(line.size(), kMostLogLineBytes);
    const std::string size = ", размер - " + std::to_string(sizeof(Probe)) + " bytes";
    EXPECT_EQ(line.rfind("неудаленный объект: класс - " + ClipForLog(names[0]) + size + " x 2; класс - " +
                             ClipForLog(names[1]) + size + ";",
                         0),
              0u)
        << line;
    size_t named = 0;
    for (size_t at = line.find("класс - "); at != std::string::npos; at = line.find("класс - ", at + 1)) {
        ++named;
    }
    const std::string rest = std::to_string(names.size() - named);
    EXPECT_TRUE(line.ends_with("; " + rest + " more classes, " + rest + " objects")) << line;
}

struct CopiedNamesCase {
    std::string name;
    int objects;
    int names;
    size_t nameLength;
};

void PrintTo(const CopiedNamesCase& c, std::ostream* out) { *out << c.name; }

class CopiedNamesTest : public RefObjectTest, public ::testing::WithParamInterface<CopiedNamesCase> {};

// What a collection asks of the heap stays below two copies of the names
// it met, however many objects carry each: a name is read in place, a
// class keeps at most what its line would show of it, and choosing the
// largest classes copies none.
TEST_P(CopiedNamesTest, ACollectionCopiesEachNameAtMostOnce) {
    const CopiedNamesCase& c = GetParam();
    for (int i = 0; i < c.objects; ++i) {
        std::string name = std::to_string(i % c.names);
        name.resize(c.nameLength, '.');
        CPRefPtr<Probe> released(new Probe(nullptr, name));
    }
    const LogCapture log;
    const AllocationWatch watch;
    CollectGarbage();
    EXPECT_LT(watch.Total(), 2 * c.nameLength * static_cast<size_t>(c.names));
}

INSTANTIATE_TEST_SUITE_P(RefObjectTest, CopiedNamesTest,
                         ::testing::Values(CopiedNamesCase{"ThousandObjectsOfOneLongName", 1000, 1, 10000},
                                           CopiedNamesCase{"ThousandObjectsOfThousandNames", 1000, 1000, 1000}),
                         [](const ::testing::TestParamInfo<CopiedNamesCase>& info) { return info.param.name; });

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
