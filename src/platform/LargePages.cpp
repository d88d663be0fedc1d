/*
 * Starts the program again with the hugetlb tunable added to GLIBC_TUNABLES. It returns early when
 * a restart cannot be done or is not needed. If execv fails, the variable is put back as it was
 * found.
 */
#include "platform/LargePages.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace plat {
namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePagesName = "glibc.malloc.hugetlb";
constexpr const char* kLargePages = "glibc.malloc.hugetlb=1";

void PutBack(const char* tunables) {
    if (tunables == nullptr) {
        unsetenv(kTunables);
    } else {
        setenv(kTunables, tunables, 1);
    }
}

}  // namespace

void RestartWithLargePages(char** argv) {
    const char* found = std::getenv(kTunables);
    const std::string tunables = found != nullptr ? found : "";
    // AT_SECURE is set for raised privileges; if the tunable is already named, the program does
    // not restart, which also stops the restart from repeating itself.
    if (argv == nullptr || argv[0] == nullptr || getauxval(AT_SECURE) != 0 ||
        tunables.find(kLargePagesName) != std::string::npos) {
        return;
    }
    // "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    const std::string wanted = tunables.empty() ? kLargePages : tunables + ":" + kLargePages;
    if (setenv(kTunables, wanted.c_str(), 1) != 0) {
        return;
    }
    // Returns only if it fails.
    execv("/proc/self/exe", argv);
    PutBack(found != nullptr ? tunables.c_str() : nullptr);
}

}  // namespace plat
