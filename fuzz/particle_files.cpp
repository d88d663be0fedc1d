// Reading the four particle files ("Data\particles.dat", "Data\spots.dat",
// "Data\particlesystems.dat", "Data\flames.dat") from arbitrary bytes: no
// crash, no hang, and nothing read is longer than the input.
#include <cstdint>
#include <string>

#include "core/PLog.h"
#include "scene/ParticleFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(size);
    const auto check = [size](size_t taken) {
        if (taken > size) {
            __builtin_trap();
        }
    };
    ReadQuadDefinitions(data, length, [&](const QuadDefinitionLine& line) {
        check(line.name.size() + line.texture.size() + line.effect.size());
        check(line.keys.size());
    });
    ReadEmitterDefinitions(data, length, [&](const std::string& name, const ParticleEmitterDef& emitter) {
        check(name.size() + emitter.particleName.size());
    });
    ReadFlameDefinitions(data, length, [&](const FlameDefinitionLine& line) { check(line.emitters.size()); });
    return 0;
}
