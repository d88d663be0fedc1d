#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "core/PArchive.h"
#include "core/PScrambler.h"

// An archive of entries without data in the innermost of depth folders
// nested one in another ("data\f\f\...\f\0"), so each path runs to some
// twice depth characters: a small file that names long paths by the million,
// for the tests and benchmarks of what mounting one costs.
inline std::vector<uint8_t> DeepArchive(uint32_t entries, int depth = 250) {
    std::vector<uint8_t> directory;
    const auto entry = [&directory](const std::string& name, int32_t offset, uint32_t children) {
        AppendLittleEndian32(directory, static_cast<uint32_t>(name.size()));
        directory.insert(directory.end(), name.begin(), name.end());
        AppendLittleEndian32(directory, static_cast<uint32_t>(offset));
        AppendLittleEndian32(directory, 0);
        AppendLittleEndian32(directory, children);
    };
    entry("data", -1, 1);
    for (int level = 1; level < depth; ++level) {
        entry("f", -1, 1);
    }
    entry("f", -1, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        entry(std::to_string(i), 0, 0);
    }
    ScrambleBuffer(directory.data(), directory.size());
    std::vector<uint8_t> archive;
    AppendLittleEndian32(archive, CPArchive::kMagic);
    AppendLittleEndian32(archive, static_cast<uint32_t>(directory.size()));
    archive.insert(archive.end(), directory.begin(), directory.end());
    return archive;
}
