// A sound list ("Sounds.dat") of arbitrary bytes loaded as the game loads
// it: written into a scratch game folder whose sounds folder holds the
// game's waves and a long one, and read by the sound bank over the real
// output (OpenAL's null output). No crash, no hang; every named sound has a
// name that came from the input, and the sounds together hold no more
// samples than the live memory ceiling however often, and however spelt,
// the list names one wave. A refusal anywhere in the list's load leaves
// nothing behind, the sound library's buffers and sources included.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "Sound/NAudio.h"
#include "Sound/SoundListLoader.h"
#include "core/Budgets.h"
#include "core/LiveMemory.h"
#include "core/PLog.h"
#include "platform/audio/AlDevice.h"
#include "platform/audio/SoundBuffer.h"

namespace {

// Two and a quarter MiB of 16-bit mono silence: "long.wav". The seed
// repeat.dat names it 240 times, more copies than the live memory ceiling
// holds were they not shared, as are the 256 the output has sources for;
// longer, it costs every load of it more than it shows.
constexpr uint32_t kLongWaveBytes = 9u << 18;
constexpr uint64_t kRepeatSeedNames = 240;
static_assert(kLongWaveBytes * kRepeatSeedNames > kMostLiveBytes);

void WriteLongWave() {
    std::string wave = "RIFF";
    const auto word = [&wave](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            wave.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    word(36 + kLongWaveBytes);
    wave += "WAVEfmt ";
    word(16);
    word(1 | (1u << 16));  // PCM, one channel
    word(22050);
    word(44100);
    word(2 | (16u << 16));  // block alignment 2, 16 bits
    wave += "data";
    word(kLongWaveBytes);
    wave.append(kLongWaveBytes, '\0');
    fuzzscratch::Write("data/sounds/long.wav", wave.data(), wave.size());
}

void CopyGameWaves() {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BF_SOURCE_DIR) + "/data/sounds")) {
        if (entry.path().extension() == ".wav") {
            fuzzscratch::CopyGameFile("data/sounds/" + entry.path().filename().string());
        }
    }
}

// The samples the bank's sounds hold: buffers that lock the same bytes
// share one copy.
uint64_t HeldSamples(const CNAudio& bank) {
    std::map<const void*, uint64_t> copies;
    for (const auto& [name, sound] : bank.GetNamedSounds()) {
        void* audio = nullptr;
        plat::audio::DWORD bytes = 0;
        if (sound && plat::Succeeded(sound->GetBuffer()->Lock(0, 0, &audio, &bytes, nullptr, nullptr,
                                                              plat::audio::DSBLOCK_ENTIREBUFFER))) {
            copies[audio] = bytes;
            sound->GetBuffer()->Unlock(audio, bytes, nullptr, 0);
        }
    }
    uint64_t held = 0;
    for (const auto& [samples, bytes] : copies) {
        held += bytes;
    }
    return held;
}

size_t LoadedSounds(const CNAudio& bank) {
    size_t loaded = 0;
    for (const auto& [name, sound] : bank.GetNamedSounds()) {
        loaded += sound && sound->IsLoaded() ? 1 : 0;
    }
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // One output for the whole run, as the game keeps it open.
    static const std::shared_ptr<plat::audio::AlDevice> output = plat::audio::AlDevice::Acquire();
    CopyGameWaves();
    WriteLongWave();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::Write("data/sounds/sounds.dat", data, size);
    const fuzzscratch::Inside scratch;
    {
        CNAudio bank;
        bank.Init(nullptr);
        for (const auto& [name, sound] : bank.GetNamedSounds()) {
            Check(name.size() <= size);
        }
        Check(HeldSamples(bank) <= LiveMemory::Ceiling());
        // Made whole: as many sounds as the first load made.
        const size_t loaded = LoadedSounds(bank);
        bank.ReleaseSounds();
        fuzzrefusal::Sweep(data, size, [&bank, data, size, loaded] {
            bank.LoadSoundList(data, static_cast<int32_t>(size));
            const bool made = LoadedSounds(bank) == loaded;
            bank.ReleaseSounds();
            return made;
        });
    }
    CollectGarbage();
    return 0;
}
