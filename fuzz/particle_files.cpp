// Reading the four particle files ("Data\particles.dat", "Data\spots.dat",
// "Data\particlesystems.dat", "Data\flames.dat") from arbitrary bytes: no
// crash, and nothing read is longer than the input. Then the same bytes
// stand for all four files of the particle manager, and its flames and
// emitter definitions emit for some frames of a pass, one frame of years
// and half a minute of one-second frames while the manager moves what they
// spawned: no crash, no hang, no pile of particles past the budget. The
// definitions' materials are made over a recording device, their textures
// cached by file and counted against the load. The manager's load is then
// refused at points spread over it, and gives back all it took.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "RecordingMaterials.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "scene/PParticlesManager.h"
#include "scene/ParticleFiles.h"

namespace {

// The systems run of one input; the readers are what is fuzzed, not their
// number.
constexpr size_t kMostSystems = 16;
constexpr float kInterval = 0.05f;
constexpr float kFrames[] = {0.02f, 0.5f, 1e9f, 0.02f};
// Long frames after them, each emitting as much as a system emits in a
// pass, for particles that outlive them all to pile up: tens of thousands
// from one system, each moved every frame.
constexpr int kSecondFrames = 30;

std::vector<std::string> ReadAll(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(size);
    const auto fits = [size](size_t taken) { Check(taken <= size); };
    ReadQuadDefinitions("fuzz", data, length, [&](const QuadDefinitionLine& line) {
        fits(line.name.size() + line.texture.size() + line.effect.size());
        fits(line.keys.size());
    });
    std::vector<std::string> emitters;
    ReadEmitterDefinitions("fuzz", data, length, [&](const std::string& name, const ParticleEmitterDef& emitter) {
        fits(name.size() + emitter.particleName.size());
        emitters.push_back(name);
    });
    ReadFlameDefinitions("fuzz", data, length, [&](const FlameDefinitionLine& line) { fits(line.emitters.size()); });
    return emitters;
}

void RunPass(CPParticlesManager& manager, const std::vector<CPRefPtr<CPParticleSystem>>& systems, float frame) {
    DeltaTime = frame;
    for (const CPRefPtr<CPParticleSystem>& system : systems) {
        if (!system->IsKilled()) {
            system->Update();
        }
    }
    manager.Update();
}

void Emit(CPParticlesManager& manager, const std::vector<std::string>& emitters) {
    std::vector<CPRefPtr<CPParticleSystem>> systems;
    for (size_t type = 0; type < manager.GetFlameCount() && type < kMostSystems; ++type) {
        systems.push_back(manager.CloneFlame(static_cast<int32_t>(type)));
    }
    for (size_t i = 0; i < emitters.size() && i < kMostSystems; ++i) {
        systems.emplace_back(new CPParticleSystem(nullptr, {emitters[i]}));
        systems.back()->SetEmissionInterval(kInterval);
    }
    for (const CPRefPtr<CPParticleSystem>& system : systems) {
        system->Begin();
    }
    for (const float frame : kFrames) {
        RunPass(manager, systems, frame);
    }
    for (int second = 0; second < kSecondFrames; ++second) {
        RunPass(manager, systems, 1.0f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    new RecordingMaterials({"glow.tga"});  // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> emitters = ReadAll(data, size);
    const fuzzscratch::Inside scratch;
    for (const char* file : {"data/particles.dat", "data/spots.dat", "data/particlesystems.dat", "data/flames.dat"}) {
        fuzzscratch::Write(file, data, size);
    }
    {
        const CPRefPtr<CPParticlesManager> manager(new CPParticlesManager);
        if (manager->Begin()) {
            Emit(*manager, emitters);
        }
        manager->ClearAll();
    }
    DeltaTime = 0.0f;
    fuzzrefusal::Sweep(data, size, [] {
        const CPRefPtr<CPParticlesManager> manager(new CPParticlesManager);
        return manager->Begin();
    });
    CollectGarbage();
    return 0;
}
