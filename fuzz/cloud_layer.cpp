// Reading a cloud-layer file from arbitrary text, in a game folder whose
// clouds folder holds the game's cloud: no crash, no hang, every cloud kept
// took its five lines, and the clouds stand at their places plus the
// layer's offset, also after being placed again and shown.
#include <algorithm>
#include <cstdint>

#include "DynamicSky/PCloudLayer.h"
#include "ScratchFolder.h"
#include "core/PLog.h"

namespace {

bool AtItsPlace(const CPCloudLayer& layer) {
    for (const CPCloudLayer::Entry& entry : layer.GetClouds()) {
        const plat::gfxx::D3DXVECTOR3 place = entry.cloud->GetBasePosition() + layer.GetOffset();
        if (entry.cloud->GetPosition() != place) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    fuzzscratch::CopyGameFile("data/clouds/puff.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    CPCloudLayer layer;
    layer.Read("fuzz", data, static_cast<int32_t>(size));
    const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n')) +
                         static_cast<size_t>(std::count(data, data + size, '\0')) + 1;
    if (layer.GetClouds().size() * 5 > lines || !AtItsPlace(layer)) {
        __builtin_trap();
    }
    layer.PlaceClouds();
    layer.SetVisible(true, true);
    if (!AtItsPlace(layer)) {
        __builtin_trap();
    }
    return 0;
}
