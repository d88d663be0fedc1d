#pragma once

#include <string>
#include <vector>

#include "scene/PQuadList.h"
#include "support/ScratchFolder.h"

namespace scene_test {

// The four particle files of a game folder; a file given as null is left
// out.
struct ParticleFiles {
    const char* particles = "spark error.tga simple.fx 1 1 1 0 0 \"\"\n";
    const char* spots = "scorch error.tga simple.fx 1 1 1 0 0 \"\"\n";
    const char* systems = "sparks spark 100 0.5 0 0 2 0 0 0 1 0 0 0 0 0 0\n";
    const char* flames = "sparks;0.5;0;0\n";

    void Write() const {
        const std::pair<const char*, const char*> files[] = {{"data/particles.dat", particles},
                                                             {"data/spots.dat", spots},
                                                             {"data/particlesystems.dat", systems},
                                                             {"data/flames.dat", flames}};
        for (const auto& [path, text] : files) {
            if (text != nullptr) {
                WriteBytes(path, Bytes(text));
            }
        }
    }
};

// Copies of the living particles of a list, in the order they were added.
inline std::vector<QuadParticle> Living(const CPQuadList& list) {
    std::vector<QuadParticle> living;
    list.ForEachParticle([&](const QuadParticle& particle) { living.push_back(particle); });
    return living;
}

}  // namespace scene_test
