// Reading "config.cfg" from arbitrary text: no crash, no hang, and the text
// the store writes back reads in again to the same values.
#include <cstdint>
#include <sstream>
#include <string>

#include "core/PConfig.h"
#include "core/PLog.h"
#include "core/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CPConfig* const config = new CPConfig;  // lives for the whole run
    ResetSettings();
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    config->Read(input);
    const std::string saved = config->ToText();
    ResetSettings();
    std::istringstream again(saved);
    config->Read(again);
    if (config->ToText() != saved) {
        __builtin_trap();
    }
    return 0;
}
