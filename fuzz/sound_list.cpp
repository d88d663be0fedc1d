// Reading a sound list ("Sounds.dat") from arbitrary bytes: no crash, no
// hang, and every line it yields has a name that came from the input.
#include <cstdint>
#include <string>

#include "Sound/SoundList.h"
#include "core/PLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadSoundList(data, static_cast<int32_t>(size), [&](const std::string& name, const std::string& fileName, bool) {
        if (name.size() + fileName.size() > text.size()) {
            __builtin_trap();
        }
    });
    return 0;
}
