// The sky module's text readers on arbitrary text: the same bytes as a sky
// file, a weather file and a cloud file, then as the sky file of a game
// folder whose clouds folder holds the game's layers, cloud and weather,
// and whose textures and effects folders hold the game's sky pictures and
// effects, loaded whole as a level loads it over the recording device. No
// crash, no hang, a sky that reads is one the dome can be built from, and
// the loaded sky, however often and however spelt it names its layers,
// leaves the memory the game holds within its ceiling. The sky's load is
// then refused at points spread over it, and gives back all it took.
#include <cstdint>

#include "Check.h"
#include "DynamicSky/PCloud.h"
#include "DynamicSky/PDynamicSky.h"
#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyFile.h"
#include "RecordingRenderer.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/Budgets.h"
#include "core/LiveMemory.h"
#include "core/PLog.h"

namespace {

RecordingRenderer* g_Renderer = nullptr;

bool LoadWhole() {
    bool made = false;
    {
        CPDynamicSky sky;
        made = sky.Load("skyscape1.txt");
        Check(LiveMemory::Bytes() <= LiveMemory::Ceiling());
    }
    g_Renderer->ForgetRecording();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    for (const char* file : {"clear.txt", "cloudy.txt", "puff.txt", "weather.txt"}) {
        fuzzscratch::CopyGameFile(std::string("data/clouds/") + file);
    }
    for (const char* file : {"data/textures/sky.tga", "data/textures/sun.tga", "data/effects/sky_dome.fx",
                             "data/effects/sun_add.fx", "data/effects/sun_blend.fx", "data/effects/skyscape_light.fx"}) {
        fuzzscratch::CopyGameFile(file);
    }
    g_Renderer = new RecordingRenderer;  // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(size);
    SkyDescription sky;
    const bool read = ReadSkyFile("fuzz", data, length, sky);
    if (read && (sky.keyframes.empty() || sky.RingsPerBand() < 1 || sky.segments > kMostSkySegments ||
                 sky.firstKeyframe >= static_cast<int32_t>(sky.keyframes.size()))) {
        __builtin_trap();
    }
    CPSkyWeather weather;
    weather.Read("fuzz", data, length);
    CPCloud cloud;
    cloud.Read("fuzz", data, length, 2.0f, 0.5f);
    fuzzscratch::Write("data/clouds/skyscape1.txt", data, size);
    const fuzzscratch::Inside scratch;
    fuzzrefusal::Sweep(data, size, LoadWhole);
    CollectGarbage();
    return 0;
}
