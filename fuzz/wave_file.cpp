// Reading a wave file from arbitrary bytes: no crash, no read outside the
// file whatever its chunk sizes claim, and a data chunk never yields more
// bytes than the file holds.
#include <cstdint>
#include <vector>

#include "Sound/NWaveFile.h"
#include "core/PLog.h"

namespace {

const uint8_t* g_Data = nullptr;
size_t g_Size = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    // No such file on disk: the wave comes from the fuzzer's bytes.
    CNWaveFile::SetResourceFinder([](const std::string&, const char*, std::vector<uint8_t>& bytes) {
        bytes.assign(g_Data, g_Data + g_Size);
        return true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_Data = data;
    g_Size = size;
    CNWaveFile wave;
    if (plat::Failed(wave.Open("fuzz_input_not_on_disk.wav", CNWaveFile::kRead))) {
        return 0;
    }
    std::vector<uint8_t> buffer(size);
    plat::audio::DWORD total = 0;
    for (plat::audio::DWORD read = 1; read != 0;) {
        wave.Read(buffer.data(), static_cast<plat::audio::DWORD>(buffer.size()), &read);
        total += read;
        if (total > size) {
            __builtin_trap();
        }
    }
    if (wave.GetFormat() == nullptr || plat::Failed(wave.Reset())) {
        __builtin_trap();
    }
    return 0;
}
