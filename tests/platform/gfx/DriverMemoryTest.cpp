// The heap a GL device's start leaves: its top, where the driver's and the
// game's next blocks are carved from, is marked for huge pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gfx/GfxFixture.h"

namespace gfxtest {
namespace {

constexpr uintptr_t kPageBytes = uintptr_t{4} << 10;
constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;

// Whether the mapping holding the address is marked for huge pages ("hg"
// among its flags in the process's own map).
bool MarkedForHugePages(uintptr_t address) {
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        uintptr_t from = 0;
        uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= address && address < to;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line.find(" hg") != std::string::npos;
        }
    }
    return false;
}

class DriverMemoryTest : public DeviceFixture {
protected:
    void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "a sanitized build keeps a heap of its own";
#endif
        Open(false);
    }
};

TEST_F(DriverMemoryTest, AStartedDeviceLeavesTheHeapsTopInHugePages) {
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
    EXPECT_TRUE(MarkedForHugePages(end - kHugePageBytes));
    EXPECT_TRUE(MarkedForHugePages(end - kPageBytes));
}

}  // namespace
}  // namespace gfxtest
