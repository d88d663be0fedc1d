// Reading a part-animation file ("Data\Animations\...") from arbitrary
// bytes as a model's "animation" key loads it, then playing each part's
// animation on a part, looping and once through, for some frames of a pass
// and one frame of years: no crash, no hang, and the part stays placed by
// finite numbers. The file's load is then refused at points spread over
// it, and gives back all it took.
#include <cmath>
#include <cstdint>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "scene/PGameObject.h"
#include "scene/PMeshLibrary.h"
#include "scene/PPartAnimation.h"

namespace {

// The parts played of one file; the reader is what is fuzzed, not their
// number.
constexpr int kMostParts = 16;
constexpr float kFrames[] = {0.02f, 0.5f, 1e9f, 0.02f};

void Play(CPPartAnimation& animation, bool loop) {
    const CPRefPtr<CPGameObject> part(new CPGameObject(CPGameObject::KindMesh, "part"));
    animation.SetTarget(part.Get());
    animation.SetLooping(loop);
    animation.Begin();
    // The kernel drops an animation that ended.
    for (const float frame : kFrames) {
        if (animation.IsKilled()) {
            break;
        }
        DeltaTime = frame;
        animation.Update();
        const plat::gfxx::D3DXMATRIX& placed = part->GetWorldMatrix();
        Check(std::isfinite(placed._41) && std::isfinite(placed._42) && std::isfinite(placed._43));
    }
    animation.SetTarget(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write("data/animations/fuzz.anm", data, size);
    {
        CPMeshLibrary library;
        CPMeshLibrary::PartAnimationTable table;
        library.LoadPartAnimation("fuzz.anm", table);
        int played = 0;
        for (const auto& [name, animation] : table) {
            if (played++ == kMostParts) {
                break;
            }
            const CPRefPtr<CPPartAnimation> once(new CPPartAnimation);
            once->CopyFrom(*animation);
            Play(*animation, true);
            Play(*once, false);
        }
    }
    fuzzrefusal::Sweep(data, size, [] {
        CPMeshLibrary library;
        CPMeshLibrary::PartAnimationTable table;
        library.LoadPartAnimation("fuzz.anm", table);
        return !table.empty();
    });
    DeltaTime = 0.0f;
    CollectGarbage();
    return 0;
}
