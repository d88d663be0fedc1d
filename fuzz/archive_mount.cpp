// Mounting an archive from arbitrary bytes: no crash, no read outside the
// input, and every entry that is kept lies inside the archive.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "core/PArchive.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/TextUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input carries its directory plain and is scrambled here as the
    // packer would, so the fuzzer can steer the directory's structure.
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 8) {
        const size_t directorySize = std::min<size_t>(LoadLittleEndian32(bytes.data() + 4), size - 8);
        ScrambleBuffer(bytes.data() + 8, directorySize);
    }
    std::FILE* file = ::fmemopen(bytes.data(), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    CPArchive archive(1, "Data\\game1.dat");
    archive.MountStream(file);
    std::fclose(file);
    for (const auto& [key, entry] : archive.GetEntries()) {
        std::string lower = entry.name;
        if (entry.offset + entry.size > size || ToLowerText(lower) != key) {
            __builtin_trap();
        }
    }
    return 0;
}
