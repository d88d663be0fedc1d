// Reading a wave file from arbitrary bytes, and making a sound of it as the
// game does over the real output (OpenAL's null output): no crash, no read
// outside the file whatever its chunk sizes claim, and neither the data
// chunk nor the sound's buffer holds more bytes than the file. A refusal
// anywhere in making the sound leaves nothing behind.
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Check.h"
#include "RefusalSweep.h"
#include "Sound/NSound.h"
#include "Sound/NWaveFile.h"
#include "core/PLog.h"
#include "core/PRefPtr.h"
#include "platform/audio/Device.h"

namespace {

const uint8_t* g_Data = nullptr;
size_t g_Size = 0;
std::shared_ptr<plat::audio::Device> g_Device;

constexpr const char* kPath = "fuzz_input_not_on_disk.wav";

void ReadWhole(size_t size) {
    CNWaveFile wave;
    if (plat::Failed(wave.Open(kPath, CNWaveFile::kRead))) {
        return;
    }
    std::vector<uint8_t> buffer(size);
    plat::audio::DWORD total = 0;
    for (plat::audio::DWORD read = 1; read != 0;) {
        wave.Read(buffer.data(), static_cast<plat::audio::DWORD>(buffer.size()), &read);
        total += read;
        Check(total <= size);
    }
    Check(wave.GetFormat() != nullptr && plat::Succeeded(wave.Reset()));
}

bool MakeSound(size_t size) {
    const CPRefPtr<CNSound> sound(new CNSound(g_Device.get(), kPath, 0));
    Check(!sound->IsLoaded() || sound->GetBufferSize() <= size);
    return sound->IsLoaded();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    plat::audio::DirectSoundCreate8(nullptr, g_Device);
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
    ReadWhole(size);
    fuzzrefusal::Sweep(data, size, [size] { return MakeSound(size); });
    return 0;
}
