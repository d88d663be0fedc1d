// Every C++ block of the process is counted by the engine's own operator new,
// and only a thread building from data is refused past the ceiling.
#include "core/LiveMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <string>

#include "support/AllocationWatch.h"
#include "support/LoadRoom.h"
#include "support/ObjectImports.h"

namespace {

constexpr size_t kBlock = 1 << 20;

// One form of new and its delete, over a block of kBlock bytes.
struct NewForm {
    const char* name;
    std::function<void*()> make;
    std::function<void(void*)> free;
};

void PrintTo(const NewForm& form, std::ostream* out) { *out << form.name; }

struct alignas(64) Wide {
    char bytes[kBlock];
};

const NewForm kForms[] = {
    {"Plain", [] { return ::operator new(kBlock); }, [](void* block) { ::operator delete(block); }},
    {"Array", [] { return static_cast<void*>(new char[kBlock]); },
     [](void* block) { delete[] static_cast<char*>(block); }},
    {"Nothrow", [] { return ::operator new(kBlock, std::nothrow); }, [](void* block) { ::operator delete(block); }},
    {"Sized", [] { return ::operator new(kBlock); }, [](void* block) { ::operator delete(block, kBlock); }},
    {"Aligned", [] { return static_cast<void*>(new Wide); }, [](void* block) { delete static_cast<Wide*>(block); }},
    {"AlignedArray", [] { return static_cast<void*>(new Wide[1]); },
     [](void* block) { delete[] static_cast<Wide*>(block); }},
    {"AlignedNothrow", [] { return ::operator new(kBlock, std::align_val_t{256}, std::nothrow); },
     [](void* block) { ::operator delete(block, std::align_val_t{256}); }},
};

class LiveMemoryFormTest : public ::testing::TestWithParam<NewForm> {};

TEST_P(LiveMemoryFormTest, CountsTheBlockWhileItLivesAndReportsTheRequest) {
    const uint64_t before = LiveMemory::Bytes();
    const AllocationWatch watch;
    void* const block = GetParam().make();
    ASSERT_NE(block, nullptr);
    EXPECT_GE(LiveMemory::Bytes(), before + kBlock);
    EXPECT_GE(watch.Largest(), kBlock);
    GetParam().free(block);
    EXPECT_LT(LiveMemory::Bytes(), before + kBlock / 2);
}

INSTANTIATE_TEST_SUITE_P(Forms, LiveMemoryFormTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<NewForm>& info) { return info.param.name; });

}  // namespace

TEST(LiveMemory, PastTheCeilingOnlyABuildingThreadIsRefusedAndNothingIsCounted) {
    const LiveRoom room(kBlock);
    EXPECT_NO_THROW(std::make_unique<char[]>(2 * kBlock));
    const LiveMemory::Building building;
    const uint64_t before = LiveMemory::Bytes();
    EXPECT_THROW(std::make_unique<char[]>(2 * kBlock), MemoryCeilingReached);
    EXPECT_EQ(::operator new(2 * kBlock, std::nothrow), nullptr);
    EXPECT_EQ(LiveMemory::Bytes(), before);
    {
        const LiveMemory::Aside aside;
        EXPECT_FALSE(LiveMemory::IsBuilding());
        EXPECT_NO_THROW(std::make_unique<char[]>(2 * kBlock));
    }
    EXPECT_TRUE(LiveMemory::IsBuilding());
}

// What a C library's callback asks for past the ceiling is counted, not
// refused: a refusal would unwind through the library's frames. The
// program's own next request is refused.
TEST(LiveMemory, NoRefusalUnwindsThroughALibrarysFrames) {
    const LiveRoom room(kBlock);
    const LiveMemory::Building building;
    static std::unique_ptr<char[]> askedInTheCallback;
    int values[] = {2, 1};
    EXPECT_NO_THROW(std::qsort(values, 2, sizeof(int), [](const void* a, const void* b) {
        if (!askedInTheCallback) {
            askedInTheCallback = std::make_unique<char[]>(2 * kBlock);
        }
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    }));
    EXPECT_EQ(values[0], 1);
    EXPECT_THROW(std::make_unique<char[]>(kBlock), MemoryCeilingReached);
    askedInTheCallback.reset();
}

TEST(LiveMemory, HeldBytesAreChargedWhileTheyLiveAndRefusedWhileBuilding) {
    const uint64_t before = LiveMemory::Bytes();
    {
        LiveMemory::Held held(kBlock);
        EXPECT_EQ(LiveMemory::Bytes(), before + kBlock);
        const LiveRoom room(kBlock);
        const LiveMemory::Building building;
        EXPECT_THROW(held.Resize(4 * kBlock), MemoryCeilingReached);
        EXPECT_EQ(held.Bytes(), kBlock);
    }
    EXPECT_EQ(LiveMemory::Bytes(), before);
}

// The peak is the most the count has been, by held bytes and by blocks of
// the heap alike, and stays there when the count falls.
TEST(LiveMemory, ThePeakIsTheMostTheCountHasBeenAndStaysWhenItFalls) {
    const uint64_t held = LiveMemory::Peak() - LiveMemory::Bytes() + kBlock;
    {
        const LiveMemory::Held charge(held);
        const uint64_t top = LiveMemory::Bytes();
        EXPECT_GE(LiveMemory::Peak(), top);
        const auto block = std::make_unique<char[]>(kBlock);
        EXPECT_GE(LiveMemory::Peak(), top + kBlock);
    }
    EXPECT_GE(LiveMemory::Peak(), LiveMemory::Bytes() + held + kBlock / 2);
}

// The ways around the counted operator new are the C library's own
// allocation calls and another definition of new: only the counting door
// itself may use them. (A large-buffer allocator that charges LiveMemory
// for what it maps joins the list when it is written.)
TEST(LiveMemoryDoor, NoObjectButTheDoorTakesMemoryFromTheCLibrary) {
    const auto taking = ObjectsImporting({"malloc", "calloc", "realloc", "reallocarray", "aligned_alloc",
                                          "posix_memalign", "memalign", "valloc", "pvalloc", "strdup", "__strdup",
                                          "strndup", "__strndup", "wcsdup", "mmap", "mmap64", "sbrk", "brk"});
    std::set<std::string> objects;
    for (const auto& [object, symbols] : taking) {
        objects.insert(object);
    }
    // The large-buffer allocator maps its buffers and charges them itself.
    EXPECT_EQ(objects, (std::set<std::string>{"src/core/LiveMemory.cpp", "src/platform/LargeBuffer.cpp"}))
        << ::testing::PrintToString(taking);
}

TEST(LiveMemoryDoor, OnlyTheDoorDefinesTheGlobalNewAndDelete) {
    std::set<std::string> objects;
    for (const auto& [object, symbols] : ObjectsDefining({"operator new*", "operator delete*"})) {
        for (const std::string& symbol : symbols) {
            // Placement forms take no memory.
            if (symbol != "operator new(unsigned long, void*)" && symbol != "operator new[](unsigned long, void*)" &&
                symbol != "operator delete(void*, void*)" && symbol != "operator delete[](void*, void*)") {
                objects.insert(object);
            }
        }
    }
    EXPECT_EQ(objects, std::set<std::string>{"src/core/LiveMemory.cpp"});
}
