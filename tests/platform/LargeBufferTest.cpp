// The engine's large buffers come from one allocator, which asks the kernel
// for huge pages itself: the process never starts itself again to have the
// C library do it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/LiveMemory.h"
#include "platform/LargeBuffer.h"
#include "support/ObjectImports.h"

namespace {

using plat::LargeBuffer;

constexpr size_t kHugePage = size_t{2} << 20;

// The lines /proc/self/smaps gives of the mapping that starts at the address.
std::string MappingAt(const void* start) {
    std::ostringstream address;
    address << std::hex << reinterpret_cast<uintptr_t>(start) << "-";
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string lines;
    bool inside = false;
    while (std::getline(smaps, line)) {
        // A mapping's first line names its range; the lines after it are
        // fields, each named with a colon.
        const std::string first = line.substr(0, line.find(' '));
        const bool header = !first.empty() && first.back() != ':';
        if (header) {
            inside = line.rfind(address.str(), 0) == 0;
        }
        if (inside) {
            lines += line + "\n";
        }
    }
    return lines;
}

// A field of a mapping's lines, its value without the spaces before it.
std::string Field(const std::string& mapping, const std::string& name) {
    const size_t at = mapping.find(name + ":");
    if (at == std::string::npos) {
        return "";
    }
    const size_t value = mapping.find_first_not_of(' ', at + name.size() + 1);
    return mapping.substr(value, mapping.find('\n', value) - value);
}

bool TransparentHugePagesOff() {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(enabled, modes);
    return modes.empty() || modes.find("[never]") != std::string::npos;
}

// A buffer of a few huge pages and a bit: a mapping of its own that starts
// on a huge page and that the kernel is asked to back with huge pages, its
// bytes clear, counted as live memory until it is freed.
TEST(LargeBufferTest, ALargeBufferIsAMappingMarkedForHugePagesAndCountedWhileItLives) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitized build takes every buffer from the heap";
#endif
    if (TransparentHugePagesOff()) {
        GTEST_SKIP() << "the kernel gives no huge pages";
    }
    const size_t bytes = 3 * kHugePage + 4096 + 100;
    const uint64_t before = LiveMemory::Bytes();
    {
        const LargeBuffer buffer(bytes, LargeBuffer::Holds::Bytes, true);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % kHugePage, 0u);
        EXPECT_EQ(LiveMemory::Bytes(), before + bytes);
        EXPECT_EQ(buffer.Data()[0], 0);
        EXPECT_EQ(buffer.Data()[bytes - 1], 0);
        const std::string mapping = MappingAt(buffer.Data());
        EXPECT_EQ(Field(mapping, "THPeligible"), "1") << mapping;
        EXPECT_NE((" " + Field(mapping, "VmFlags") + " ").find(" hg "), std::string::npos) << mapping;
    }
    EXPECT_EQ(LiveMemory::Bytes(), before);
}

// Texels have a ceiling of their own; a small buffer comes from the heap
// and is counted all the same.
TEST(LargeBufferTest, TexelsAreNotCountedAsLiveBytesAndSmallBuffersAre) {
    const uint64_t before = LiveMemory::Bytes();
    {
        const LargeBuffer texels(kHugePage, LargeBuffer::Holds::Texels, false);
        const LargeBuffer small(100, LargeBuffer::Holds::Bytes, true);
        EXPECT_EQ(LiveMemory::Bytes(), before + 100);
        EXPECT_EQ(small.Data()[99], 0);
    }
    EXPECT_EQ(LiveMemory::Bytes(), before);
}

// Past the live ceiling a buffer built from data is refused, and nothing
// stays counted.
TEST(LargeBufferTest, PastTheLiveCeilingABuildingIsRefused) {
    const uint64_t before = LiveMemory::Bytes();
    {
        const LiveMemory::Building building;
        EXPECT_THROW(LargeBuffer(LiveMemory::Ceiling() + 1, LargeBuffer::Holds::Bytes, false), MemoryCeilingReached);
    }
    EXPECT_EQ(LiveMemory::Bytes(), before);
}

#ifdef __SANITIZE_ADDRESS__
// A buffer of a huge page or more is a heap block the sanitizer watches.
TEST(LargeBufferDeathTest, AWritePastALargeBuffersEndIsReported) {
    constexpr size_t kBytes = kHugePage + 100;
    EXPECT_DEATH(
        {
            LargeBuffer buffer(kBytes, LargeBuffer::Holds::Bytes, false);
            volatile uint8_t* const data = buffer.Data();
            data[kBytes + 50] = 1;
        },
        "heap-buffer-overflow");
}
#endif

TEST(LargeBufferDoor, OnlyTheAllocatorMapsMemory) {
    const auto mapping =
        ObjectsImporting({"mmap", "mmap64", "munmap", "mremap", "madvise", "posix_madvise", "mprotect", "brk", "sbrk"});
    for (const auto& [object, symbols] : mapping) {
        EXPECT_EQ(object, "src/platform/LargeBuffer.cpp") << ::testing::PrintToString(symbols);
    }
    EXPECT_EQ(mapping.count("src/platform/LargeBuffer.cpp"), 1u);
}

// Started once, the game stays the program the player started, under its
// own name, with the environment it was given.
TEST(ProcessDoor, NoObjectStartsAProgramInPlaceOfTheGame) {
    const auto execs = ObjectsImporting(
        {"execl", "execle", "execlp", "execv", "execve", "execvp", "execvpe", "execveat", "fexecve", "system"});
    EXPECT_TRUE(execs.empty()) << ::testing::PrintToString(execs);
}

}  // namespace
