// Reading a 64 MiB file out of a mounted archive (with unscrambling) beside
// reading the same bytes as a loose file, and beside a plain read of that
// file into fresh memory (the floor of any reader): the archive read should
// cost at most twice the loose read, and the program fails when it does not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "FailingReporter.h"
#include "PairedRatio.h"
#include "core/PArchive.h"
#include "core/PArchiveBuilder.h"
#include "core/PFileReader.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileSize = 64u << 20;

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A game folder of its own with data/loose.bin and the same bytes packed in
// data/game1.dat as data\packed.bin.
void MakeGameFolder(const fs::path& folder) {
    std::vector<uint8_t> bytes(kFileSize);
    std::mt19937 random(1933);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    fs::remove_all(folder);
    WriteFile(folder / "data/loose.bin", bytes);
    CPArchiveBuilder builder("data");
    builder.AddFile("packed.bin", bytes);
    std::vector<uint8_t> archive;
    builder.Build(archive);
    WriteFile(folder / "data/game1.dat", archive);
}

// One whole read of the path; false when it failed.
bool ReadOnce(const char* path) {
    CPFileReader reader(path);
    const bool read = reader.Load() == plat::S_OK && reader.GetLength() == kFileSize;
    benchmark::DoNotOptimize(reader.GetData());
    return read;
}

void ReadWhole(benchmark::State& state, const char* path) {
    for (auto _ : state) {
        if (!ReadOnce(path)) {
            state.SkipWithError("read failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* file = std::fopen("data/loose.bin", "rb");
        if (file == nullptr) {
            state.SkipWithError("open failed");
            return;
        }
        const std::unique_ptr<uint8_t[]> bytes(new uint8_t[kFileSize]);
        const size_t got = std::fread(bytes.get(), 1, kFileSize, file);
        std::fclose(file);
        if (got != kFileSize) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_LooseFileRead(benchmark::State& state) { ReadWhole(state, "data\\loose.bin"); }
void BM_ArchiveFileRead(benchmark::State& state) { ReadWhole(state, "data\\packed.bin"); }

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LooseFileRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArchiveFileRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path start = fs::current_path();
    const fs::path folder = start / "bench_archive_read";
    MakeGameFolder(folder);
    fs::current_path(folder);
    MountArchives();
    FailingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The read goes fast and slow by turns as the system's file cache and
    // memory settle, so the two sides are compared round by round.
    bool read = true;
    const bool holds = CheckPairedRatio(
        {"archive read / loose read", 2.0, 31, 1}, [&read] { read = ReadOnce("data\\loose.bin") && read; },
        [&read] { read = ReadOnce("data\\packed.bin") && read; });
    UnmountArchives();
    fs::current_path(start);
    fs::remove_all(folder);
    if (!read) {
        std::fprintf(stderr, "FAILED: a read of the bench's files failed\n");
    }
    return reporter.Failed() || !holds || !read ? 1 : 0;
}
