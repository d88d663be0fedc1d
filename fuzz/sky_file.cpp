// The sky module's text readers on arbitrary text: the sky file, and by the
// first byte also the weather and cloud files. No crash, no hang, and a sky
// that reads is one the dome can be built from.
#include <cstdint>

#include "DynamicSky/PCloud.h"
#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyFile.h"
#include "core/PLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto length = static_cast<int32_t>(size - 1);
    const uint8_t* text = data + 1;
    switch (data[0] % 3) {
        case 0: {
            SkyDescription sky;
            if (ReadSkyFile("fuzz", text, length, sky) &&
                (sky.keyframes.empty() || sky.RingsPerBand() < 1 || sky.segments > kMaxSkySegments ||
                 sky.firstKeyframe >= static_cast<int32_t>(sky.keyframes.size()))) {
                __builtin_trap();
            }
            break;
        }
        case 1: {
            CPSkyWeather weather;
            weather.Read("fuzz", text, length);
            break;
        }
        default: {
            CPCloud cloud;
            cloud.Read("fuzz", text, length, 2.0f, 0.5f);
            break;
        }
    }
    return 0;
}
