#pragma once

// The fuzz targets' refusal mode: an input's load runs whole, then refused
// at a few points of its build drawn from the input's bytes, and a refusal
// that leaves anything behind (memory, texels, driver programs,
// descriptors, objects), or a load that then fails with room, stops the
// run as a crash does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "../tests/support/RefusalSweep.h"
#include "Check.h"
#include "ScratchFolder.h"
#include "core/AssetLoad.h"

namespace fuzzrefusal {

// Points tried an input, one in each half of its load: every input of a
// run is swept, and each point costs a load and a count of all that lives
// after it. The corpus reaches the other points.
inline constexpr uint64_t kPointsPerInput = 2;

// load runs the load of the input data, size whole and lets go of what it
// made, answering whether it was made.
inline void Sweep(const uint8_t* data, size_t size, const std::function<bool()>& load) {
    const refusal::Outcome outcome = refusal::SweepAt(load, [data, size](uint64_t points) {
        return refusal::PointsOfInput(points, kPointsPerInput, data, size);
    });
    for (const std::string& fault : outcome.faults) {
        std::fprintf(stderr, "refusal sweep: %s\n", fault.c_str());
    }
    if (!outcome.madeWithRoom) {
        std::fprintf(stderr, "refusal sweep: the load failed with room after its refusals\n");
    }
    Check(outcome.faults.empty() && outcome.madeWithRoom);
}

// The input written as the game's file at path in the scratch game folder,
// and its load swept there.
inline void SweepGameFile(const std::string& path, const uint8_t* data, size_t size,
                          const std::function<bool()>& load) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write(path, data, size);
    Sweep(data, size, load);
    CollectGarbage();
}

// The same for a reader the game runs inside a load of a whole file (a
// level's, a model's): body reads the input behind a door of its own named
// what, answering whether it read.
inline void SweepInLoad(const std::string& what, const uint8_t* data, size_t size,
                        const std::function<bool()>& body) {
    Sweep(data, size, [&] { return AssetLoad::Build(what, [&](AssetLoad&) { return body(); }); });
}

}  // namespace fuzzrefusal
