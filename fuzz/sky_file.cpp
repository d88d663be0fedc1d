// The sky module's text readers on arbitrary text: the same bytes as a sky
// file, a weather file and a cloud file. No crash, no hang, and a sky that
// reads is one the dome can be built from.
#include <cstdint>

#include "DynamicSky/PCloud.h"
#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyFile.h"
#include "core/Budgets.h"
#include "core/PLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(size);
    SkyDescription sky;
    if (ReadSkyFile("fuzz", data, length, sky) &&
        (sky.keyframes.empty() || sky.RingsPerBand() < 1 || sky.segments > kMostSkySegments ||
         sky.firstKeyframe >= static_cast<int32_t>(sky.keyframes.size()))) {
        __builtin_trap();
    }
    CPSkyWeather weather;
    weather.Read("fuzz", data, length);
    CPCloud cloud;
    cloud.Read("fuzz", data, length, 2.0f, 0.5f);
    return 0;
}
