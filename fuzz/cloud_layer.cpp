// Reading a cloud-layer file from arbitrary text, in a game folder whose
// clouds folder holds the game's cloud and a cloud of many puffs: no
// crash, no hang, every cloud kept took its five lines, the layer holds no
// more puffs than a layer may however often (and however spelt) it names a
// cloud, nor more clouds than a load may, and the clouds stand at their
// places plus the layer's offset, also after being placed again and shown.
// The layer's load is then refused at points spread over it, and gives
// back all it took.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Check.h"
#include "DynamicSky/PCloudLayer.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/Budgets.h"
#include "core/PLog.h"

namespace {

// The puffs of "many.txt": few enough that parsing it costs little in the
// loads of every input, enough that a layer naming it a few dozen times
// reaches the puffs a layer may hold.
constexpr int kManyPuffs = 2048;
static_assert(kMostPuffsPerLayer / kManyPuffs < 64);

bool AtItsPlace(const CPCloudLayer& layer) {
    for (const CPCloudLayer::Entry& entry : layer.GetClouds()) {
        const plat::gfxx::D3DXVECTOR3 place = entry.cloud->GetBasePosition() + layer.GetOffset();
        if (entry.cloud->GetPosition() != place) {
            return false;
        }
    }
    return true;
}

size_t Puffs(const CPCloudLayer& layer) {
    size_t puffs = 0;
    for (const CPCloudLayer::Entry& entry : layer.GetClouds()) {
        puffs += entry.cloud->GetPuffs().size();
    }
    return puffs;
}

// A cloud a layer can name over and over: "many.txt".
void WriteManyPuffs() {
    std::string text = "lights 1\nlight 0 0 50\npuffs " + std::to_string(kManyPuffs) + "\n";
    for (int i = 0; i < kManyPuffs; ++i) {
        text += "c " + std::to_string(i % 100) + " " + std::to_string(i / 100) + " 0\ni 0 0\nv 1\nl 0\ns 4 3\n";
    }
    text += "v 20\nv 20\nv 128\nv 128\nv 128\nv 128\nv 128\nv 128\n";
    fuzzscratch::Write("data/clouds/many.txt", text.data(), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    fuzzscratch::CopyGameFile("data/clouds/puff.txt");
    WriteManyPuffs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    CPCloudLayer layer;
    layer.Read("fuzz", data, static_cast<int32_t>(size));
    const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n')) +
                         static_cast<size_t>(std::count(data, data + size, '\0')) + 1;
    Check(layer.GetClouds().size() * 5 <= lines && Puffs(layer) <= kMostPuffsPerLayer && AtItsPlace(layer));
    layer.PlaceClouds();
    layer.SetVisible(true, true);
    Check(AtItsPlace(layer));
    fuzzrefusal::Sweep(data, size, [data, size] {
        CPCloudLayer swept;
        swept.Read("fuzz", data, static_cast<int32_t>(size));
        return !swept.GetClouds().empty();
    });
    return 0;
}
