#pragma once

// Refuses a load at each point of its build where it may meet the live
// memory ceiling (every request for memory it makes while building), and
// tells what a refusal left behind: as allocation failures are tested in
// the most trusted C libraries. Free of the test framework, so the fuzz
// targets sweep their inputs with it too.
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/LiveMemory.h"
#include "core/LiveTexels.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "platform/audio/AlName.h"
#include "platform/audio/RecordingMusicStream.h"
#include "platform/audio/RecordingVoice.h"
#include "platform/gfx/DriverNames.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfxx/DriverPrograms.h"

namespace refusal {

// What the process holds alive that a load takes: what a refusal must give
// back whole.
struct LiveCounts {
    uint64_t blocks = 0;
    uint64_t bytes = 0;
    uint64_t texels = 0;
    uint32_t driverPrograms = 0;
    uint64_t descriptors = 0;
    uint64_t refObjects = 0;
    uint64_t deviceObjects = 0;
    uint64_t soundObjects = 0;
    uint64_t driverNames = 0;

    // Bytes are alike within what the heap's splitting of the same blocks
    // moves them by.
    bool operator==(const LiveCounts& other) const {
        const uint64_t apart = bytes > other.bytes ? bytes - other.bytes : other.bytes - bytes;
        return blocks == other.blocks && apart <= kHeapJitterBytes && texels == other.texels &&
               driverPrograms == other.driverPrograms && descriptors == other.descriptors &&
               refObjects == other.refObjects && deviceObjects == other.deviceObjects &&
               soundObjects == other.soundObjects && driverNames == other.driverNames;
    }

    static constexpr uint64_t kHeapJitterBytes = 256;
};

// The folder the GL driver keeps its shader cache in, as the driver
// chooses it.
inline std::string DriverShaderCache() {
    const auto named = [](const char* variable) {
        const char* const value = std::getenv(variable);
        return value != nullptr && value[0] != '\0' ? std::string(value) : std::string();
    };
    std::string root = named("MESA_SHADER_CACHE_DIR");
    root = !root.empty() ? root : named("XDG_CACHE_HOME");
    root = !root.empty() ? root : named("HOME") + "/.cache";
    char* const resolved = ::realpath(root.c_str(), nullptr);
    if (resolved != nullptr) {
        root = resolved;
        std::free(resolved);
    }
    return root + "/mesa_shader_cache";
}

// Entries of the process's descriptor table, the listing's own left out,
// and the driver's shader cache files: the driver opens them as it first
// looks a program up and while its own thread stores one, whatever the
// load does.
inline uint64_t OpenDescriptors() {
    DIR* const folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) {
        return 0;
    }
    const std::string cache = DriverShaderCache();
    const std::string listing = std::to_string(::dirfd(folder));
    uint64_t entries = 0;
    while (const dirent* const entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.' || entry->d_name == listing) {
            continue;
        }
        char target[PATH_MAX] = {};
        const ssize_t length = ::readlinkat(::dirfd(folder), entry->d_name, target, sizeof(target) - 1);
        const std::string_view link(target, length > 0 ? static_cast<size_t>(length) : 0);
        entries += link.substr(0, cache.size()) == cache ? 0 : 1;
    }
    ::closedir(folder);
    return entries;
}

// The counts once what was let go is collected.
inline LiveCounts CountLive() {
    CollectGarbage();
    LiveCounts counts;
    counts.texels = LiveTexels::Texels();
    counts.driverPrograms = plat::gfxx::DriverPrograms::Alive();
    counts.descriptors = OpenDescriptors();
    counts.refObjects = LiveObjectCount() + GarbageObjectCount();
    counts.deviceObjects = plat::gfx::Unknown::Alive();
    counts.soundObjects = plat::audio::AlName::Alive() + plat::audio::RecordingVoice::Alive() +
                          plat::audio::RecordingMusicStream::Alive();
    counts.driverNames = plat::gfx::DriverNames::Alive();
    counts.bytes = LiveMemory::Bytes();
    counts.blocks = LiveMemory::Blocks();
    return counts;
}

inline std::string Difference(const LiveCounts& before, const LiveCounts& after) {
    std::string text;
    const auto add = [&text](const char* name, uint64_t was, uint64_t is) {
        if (was != is) {
            text += (text.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(was) + " -> " +
                    std::to_string(is);
        }
    };
    add("live blocks", before.blocks, after.blocks);
    add("live bytes", before.bytes, after.bytes);
    add("live texels", before.texels, after.texels);
    add("driver programs", before.driverPrograms, after.driverPrograms);
    add("open descriptors", before.descriptors, after.descriptors);
    add("reference-counted objects", before.refObjects, after.refObjects);
    add("device objects", before.deviceObjects, after.deviceObjects);
    add("sound library buffers and sources", before.soundObjects, after.soundObjects);
    add("driver names", before.driverNames, after.driverNames);
    return text;
}

// What a sweep found: empty faults when every refusal gave back everything.
struct Outcome {
    uint64_t points = 0;   // requests the load makes while building
    uint64_t refused = 0;  // points tried at which the load was refused
    bool madeWithRoom = false;
    std::vector<std::string> faults;
};

// The points tried of a build of points requests: every one up to most,
// else most of them spread evenly over it, its first and last among them.
inline std::vector<uint64_t> PointsToTry(uint64_t points, uint64_t most) {
    std::vector<uint64_t> tried;
    if (points <= most) {
        for (uint64_t point = 0; point < points; ++point) {
            tried.push_back(point);
        }
        return tried;
    }
    for (uint64_t i = 0; i < most; ++i) {
        tried.push_back(most == 1 ? 0 : i * (points - 1) / (most - 1));
    }
    tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
    return tried;
}

// A 64-bit value of bytes (FNV-1a): the same bytes give the same value in
// every run.
inline uint64_t BytesHash(const uint8_t* data, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 0x100000001b3ULL;
    }
    return hash;
}

// Spreads a seed's bits over the whole value (splitmix64's finish), so
// seeds a step apart draw far-apart points.
inline uint64_t MixedBits(uint64_t seed) {
    seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebULL;
    return seed ^ (seed >> 31);
}

// The points tried of a build of points requests for an input: every one
// up to most, else one in each of most equal stretches of the build, where
// in its stretch drawn from the input's bytes. An input tries the same
// points whenever it runs, so a refusal it fails at is replayed as found,
// and inputs that differ try different points, so a corpus reaches every
// point of a load however few each input tries.
inline std::vector<uint64_t> PointsOfInput(uint64_t points, uint64_t most, const uint8_t* data, size_t size) {
    if (points <= most) {
        return PointsToTry(points, most);
    }
    const uint64_t seed = BytesHash(data, size);
    std::vector<uint64_t> tried;
    for (uint64_t i = 0; i < most; ++i) {
        const uint64_t start = i * points / most;
        const uint64_t stretch = (i + 1) * points / most - start;
        tried.push_back(start + MixedBits(seed + i) % stretch);
    }
    return tried;
}

// The points a sweep tries of a build of the given number of requests.
using PointPick = std::function<std::vector<uint64_t>(uint64_t points)>;

// load runs one load whole and lets go of what it made, answering whether
// it was made. It runs once to fill what the process keeps between loads
// (caches, tables grown once), once to count its points, then once refused
// at each point pick tries, and last once more with room. After each run,
// what was let go is collected and the counts must be as they were before
// it.
inline Outcome SweepAt(const std::function<bool()>& load, const PointPick& pick) {
    Outcome outcome;
    // The log opens its file at its first line, which may be a refusal's.
    GetLogStream();
    load();
    const auto run = [&outcome, &load](const std::string& how) {
        const LiveCounts before = CountLive();
        const bool made = load();
        const LiveCounts after = CountLive();
        if (!(before == after)) {
            outcome.faults.push_back(how + " left " + Difference(before, after));
        }
        return made;
    };
    const uint64_t first = LiveMemory::Requests();
    const bool made = run("the load");
    outcome.points = LiveMemory::Requests() - first;
    for (const uint64_t point : pick(outcome.points)) {
        const LiveMemory::Refusal refusal(point);
        const bool madeHere =
            run("a refusal at point " + std::to_string(point) + " of " + std::to_string(outcome.points));
        outcome.refused += madeHere ? 0 : 1;
    }
    outcome.madeWithRoom = run("the load after the refusals") || !made;
    return outcome;
}

// The same, refused at every point, or at mostPoints spread evenly over the
// build.
inline Outcome Sweep(const std::function<bool()>& load, uint64_t mostPoints = UINT64_MAX) {
    return SweepAt(load, [mostPoints](uint64_t points) { return PointsToTry(points, mostPoints); });
}

// A load into an object that outlives its load refused (an interface a
// script holds, an archive the game keeps mounted, the weapons system), as
// a load for Sweep: make makes the object as it stands before its load,
// load loads into it, answering whether it was made. A refused object is
// kept into the next run in place of a new one, so the counts after the
// refusal hold what it still holds, which must be what a new one holds; a
// made one is let go and a new one made in its place.
template <class Make, class Load>
std::function<bool()> KeepingRefused(Make make, Load load) {
    const auto kept = std::make_shared<decltype(make())>(make());
    return [kept, make = std::move(make), load = std::move(load)] {
        if (!load(*kept)) {
            return false;
        }
        *kept = make();
        return true;
    };
}

}  // namespace refusal
