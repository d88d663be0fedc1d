// Writes the game's sound effects (16-bit mono WAVE) and music (Ogg Vorbis)
// into a data folder: soundsynth <data folder>.
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MusicComposer.h"
#include "SoundEffects.h"

namespace fs = std::filesystem;

namespace {

// Effects are written as mono at this rate.
constexpr int kEffectRate = 22050;
// Music is written as interleaved stereo at this rate.
constexpr int kMusicRate = 44100;

bool WriteSamples(const fs::path& path, int format, int rate, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // Called with no file, sf_strerror reports why the last open failed.
        std::fprintf(stderr, "soundsynth: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The Vorbis encoder takes modest blocks; one huge write overruns its stack.
    constexpr sf_count_t kBlock = 4096;
    // `samples` is interleaved, so frames are samples divided by channels, and each block's offset
    // is done times channels.
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    bool whole = true;
    // The loop stops at the first short write, and the function returns false.
    for (sf_count_t done = 0; done < frames && whole; done += kBlock) {
        const sf_count_t count = std::min(kBlock, frames - done);
        whole = sf_writef_float(file, samples.data() + done * channels, count) == count;
    }
    sf_close(file);
    return whole;
}

std::vector<Piece> Pieces() {
    Piece menu;
    menu.keyHz = 220.0f;
    menu.beatsPerMinute = 76.0f;
    // The menu piece keeps the default tickGain of 0, so only the level piece gets ticks.
    menu.progression = {{0, true}, {8, false}, {3, false}, {10, false}};
    menu.seed = 7;
    Piece level;
    level.keyHz = 196.0f;
    level.beatsPerMinute = 96.0f;
    level.progression = {{0, false}, {9, true}, {5, false}, {7, false}};
    level.seed = 31;
    level.tickGain = 0.05f;
    // The order here must match `names` in main, which pairs files with pieces by index.
    return {menu, level};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: soundsynth <data folder>\n", stderr);
        return 2;
    }
    const fs::path data = argv[1];
    fs::create_directories(data / "sounds");
    fs::create_directories(data / "music");

    // One Synth serves every effect, so its noise state runs on from recipe to recipe.
    Synth synth(kEffectRate);
    bool ok = true;
    for (const auto& [name, samples] : MakeSoundEffects(synth)) {
        // `&=` records a failure but still tries the remaining files.
        ok &= WriteSamples(data / "sounds" / (name + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kEffectRate, 1, samples);
    }
    // The composer's own Synth has a separate noise state from the effects one.
    MusicComposer composer(kMusicRate);
    const char* names[] = {"menu.ogg", "level.ogg"};
    const auto pieces = Pieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        ok &= WriteSamples(data / "music" / names[i], SF_FORMAT_OGG | SF_FORMAT_VORBIS, kMusicRate, 2,
                           composer.Compose(pieces[i]));
    }
    return ok ? 0 : 1;
}
