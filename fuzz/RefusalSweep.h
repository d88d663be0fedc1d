#pragma once

// The fuzz targets' refusal mode: an input's load runs whole, then refused
// at points spread over its build, and a refusal that leaves anything
// behind (memory, texels, driver programs, descriptors, objects), or a load
// that then fails with room, stops the run as a crash does.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "../tests/support/RefusalSweep.h"
#include "Check.h"
#include "ScratchFolder.h"
#include "core/AssetLoad.h"

namespace fuzzrefusal {

// Points tried an input: few, since every input of a run is swept.
inline constexpr uint64_t kPointsPerInput = 8;

// load runs the input's load whole and lets go of what it made, answering
// whether it was made.
inline void Sweep(const std::function<bool()>& load) {
    const refusal::Outcome outcome = refusal::Sweep(load, kPointsPerInput);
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
    Sweep(load);
    CollectGarbage();
}

// The same for a reader the game runs inside a load of a whole file (a
// level's, a model's): body reads behind a door of its own named what,
// answering whether it read.
inline void SweepInLoad(const std::string& what, const std::function<bool()>& body) {
    Sweep([&] { return AssetLoad::Build(what, [&](AssetLoad&) { return body(); }); });
}

}  // namespace fuzzrefusal
