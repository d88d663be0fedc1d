// A fuzz target as a plain program: every file named on the command line,
// and every file in a folder named there, goes once through the target's
// LLVMFuzzerTestOneInput, in name order. The ordinary build runs each
// target's seeds this way, so a harness that stops compiling or an input
// that crashes fails the tests without the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional: a target that needs no set-up leaves it out.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The files of a folder in name order, or the path itself when it is a file.
std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path, std::error_code& error) {
    if (!std::filesystem::is_directory(path, error)) {
        return {path};
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ReadInput(const std::filesystem::path& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.is_open() && !in.bad();
}

// As the fuzzer does: a copy of exactly the input's size, so a read past
// its end is caught where a sanitizer watches.
void RunInput(const std::vector<char>& bytes) {
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    size_t run = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::vector<std::filesystem::path> inputs = InputsOf(argv[i], error);
        if (error) {
            std::fprintf(stderr, "%s: cannot be listed: %s\n", argv[i], error.message().c_str());
            return 1;
        }
        for (const std::filesystem::path& input : inputs) {
            std::vector<char> bytes;
            if (!ReadInput(input, bytes)) {
                std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
                return 1;
            }
            std::fprintf(stderr, "%s\n", input.c_str());
            RunInput(bytes);
            ++run;
        }
    }
    // No input at all means the seeding went wrong, not that all is well.
    if (run == 0) {
        std::fprintf(stderr, "no inputs in");
        for (int i = 1; i < argc; ++i) {
            std::fprintf(stderr, " %s", argv[i]);
        }
        std::fprintf(stderr, "\n");
        return 1;
    }
    std::printf("%zu inputs ran\n", run);
    return 0;
}
