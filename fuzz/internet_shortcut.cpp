// Opening an internet-shortcut file (".url") of arbitrary bytes as a script
// does, with a spawner that records instead of starting the browser: no
// crash, no hang, and the only program ever started is the browser opener,
// given one web address.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <string>
#include <vector>

#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PLog.h"
#include "platform/LinkLauncher.h"

namespace {

class RecordingSpawner : public plat::win::ProcessSpawner {
public:
    bool Spawn(const std::vector<std::string>& argv) override {
        if (argv.size() != 2 || argv[0] != "xdg-open" || !plat::win::LinkLauncher::IsWebAddress(argv[1])) {
            __builtin_trap();
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::Write("links/site.url", data, size);
    fuzzrefusal::Sweep(data, size, [] {
        RecordingSpawner spawner;
        const plat::win::LinkLauncher launcher(fuzzscratch::Folder(), spawner);
        launcher.Open("Links\\SITE.url");
        return true;
    });
    return 0;
}
