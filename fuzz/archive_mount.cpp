// Mounting an archive from arbitrary bytes and reading it as the game does:
// no crash, no read outside the input, every entry that is kept lies inside
// the archive and is found by its key, and its bytes, read by itself or
// through a file read of its path, are the archive's bytes there,
// unscrambled. A refusal anywhere in building its directory leaves nothing
// behind.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/LittleEndian.h"
#include "core/PArchive.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/TextUtils.h"

namespace {

ByteBuffer Unscrambled(const std::vector<uint8_t>& archive, const CPArchiveEntry& entry) {
    ByteBuffer bytes(archive.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                               archive.begin() + static_cast<std::ptrdiff_t>(entry.offset + entry.size));
    UnscrambleBuffer(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input carries its directory plain and is scrambled here as the
    // packer would, so the fuzzer can steer the directory's structure.
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 8) {
        const size_t directorySize = std::min<size_t>(LoadLittleEndian32(bytes.data() + 4), size - 8);
        ScrambleBuffer(bytes.data() + 8, directorySize);
    }
    fuzzscratch::Write("game1.dat", bytes.data(), bytes.size());
    const std::string hostPath = (fuzzscratch::Folder() / "game1.dat").string();
    // The game keeps a refused archive, which must keep nothing of its
    // directory.
    const auto mount = [&hostPath](CPArchive& kept) { return plat::Succeeded(kept.Mount(hostPath)); };
    fuzzrefusal::Sweep(data, size, refusal::KeepingRefused([] { return CPArchive(1, "Data\\game1.dat"); }, mount));
    CPArchive archive(1, "Data\\game1.dat");
    archive.Mount(hostPath);
    // The game folder is empty, so every file read goes to the archive.
    const fuzzscratch::Inside scratch("game");
    g_Archives.push_back(archive);
    for (const CPArchiveEntry& entry : archive.GetEntries()) {
        std::string key = entry.name;
        Check(entry.offset + entry.size <= size && archive.Find(ToLowerText(key)) == &entry);
        ByteBuffer read;
        Check(archive.ReadEntry(entry, read) == CPArchive::ReadResult::Ok && read == Unscrambled(bytes, entry));
        CPFileReader file(entry.name);
        Check(plat::Succeeded(file.Load()) &&
              std::equal(read.begin(), read.end(), file.GetData(), file.GetData() + file.GetLength()));
    }
    g_Archives.clear();
    return 0;
}
