// Reading "config.cfg" from arbitrary text: no crash, no hang, and the text
// the store writes back reads in again to the same values.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "RefusalSweep.h"
#include "core/PConfig.h"
#include "core/PLog.h"
#include "core/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CPConfig* const config = new CPConfig;  // lives for the whole run
    fuzzrefusal::Sweep(data, size, [data, size] {
        ResetSettings();
        config->Read(std::string_view(reinterpret_cast<const char*>(data), size));
        const std::string saved = config->ToText();
        ResetSettings();
        config->Read(saved);
        Check(config->ToText() == saved);
        return true;
    });
    return 0;
}
