// Reading a lens flare description from arbitrary bytes: no crash, no hang,
// and never more elements than lines. Then the flare loads from the bytes
// over a recording device as the game loads it, one window an element, and
// that load refused at points spread over it leaves nothing behind.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "Check.h"
#include "RecordingMaterials.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PLog.h"
#include "core/PRefPtr.h"
#include "interface/FlareFile.h"
#include "interface/PLensFlare.h"

namespace {

// The flare of the file written for the input; whether it has elements.
bool LoadFlare() {
    const CPRefPtr<CPLensFlare> flare(new CPLensFlare);
    flare->Load("fuzz", 198);
    Check(flare->GetElements().size() == flare->GetFlares().size());
    return !flare->GetFlares().empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    fuzzscratch::CopyGameFile("data/effects/lensflare.fx");
    new RecordingMaterials({"glow.tga"});  // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    const size_t lines = static_cast<size_t>(std::count(data, data + length, '\n')) +
                         static_cast<size_t>(std::count(data, data + length, '\0')) + 1;
    Check(ReadFlareFile(data, length, 1024, 768).size() <= lines);
    fuzzrefusal::SweepGameFile("data/interface/fuzz.int", data, size, LoadFlare);
    return 0;
}
