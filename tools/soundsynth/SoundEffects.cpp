/*
 * Each effect recipe starts from a silent buffer exactly as long as the effect and mixes a few
 * tones and noise bursts into it through the shared Synth. MakeSoundEffects runs the recipes in
 * list order, pairs each with its file name and normalises every buffer on its own. The Synth's
 * noise state advances through each AddNoise call. So adding, removing or reordering a recipe that
 * uses noise changes the noise of every later one.
 */
#include "SoundEffects.h"

namespace {

using Tone = Synth::Tone;
using Noise = Synth::Noise;

// (ratio, gain) partial sets. The bell and metal sets use non-integer ratios for a clangy timbre;
// the warm set uses plain harmonics.
const std::vector<std::pair<float, float>> kBell = {{1.0f, 1.0f}, {2.76f, 0.45f}, {5.4f, 0.25f}, {8.93f, 0.12f}};
const std::vector<std::pair<float, float>> kMetal = {{1.0f, 1.0f}, {1.59f, 0.7f}, {2.14f, 0.6f}, {3.9f, 0.4f}};
const std::vector<std::pair<float, float>> kWarm = {{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.1f}};

std::vector<float> Step(Synth& s) {
    auto b = s.Silence(0.18f);
    // A quick downward glide from 180 to 120 Hz with a fast decay reads as a thud. The 0.05 s
    // noise burst adds the scuff.
    s.AddTone(b, {.length = 0.18f, .fromHz = 180.0f, .toHz = 120.0f, .gain = 0.8f, .decay = 28.0f, .partials = kWarm});
    s.AddNoise(b, {.length = 0.05f, .gain = 0.4f, .decay = 80.0f, .brightness = 0.35f});
    return b;
}

std::vector<float> Weak(Synth& s) {
    auto b = s.Silence(0.45f);
    // A slower, sagging glide with a short attack. Partials at 1.5 and 2.3 roughen it.
    s.AddTone(b, {.length = 0.45f, .fromHz = 150.0f, .toHz = 95.0f, .gain = 0.6f, .attack = 0.02f, .decay = 6.0f,
                  .partials = {{1.0f, 1.0f}, {1.5f, 0.4f}, {2.3f, 0.3f}}});
    s.AddNoise(b, {.length = 0.4f, .gain = 0.25f, .attack = 0.03f, .decay = 7.0f, .brightness = 0.08f});
    return b;
}

std::vector<float> Metal(Synth& s) {
    auto b = s.Silence(0.5f);
    // A near-steady pitch with the metal partials and a bright 0.04 s click on the strike.
    s.AddTone(b, {.length = 0.5f, .fromHz = 420.0f, .toHz = 410.0f, .gain = 0.6f, .decay = 9.0f, .partials = kMetal});
    s.AddNoise(b, {.length = 0.04f, .gain = 0.5f, .decay = 90.0f, .brightness = 0.9f});
    return b;
}

std::vector<float> Ring(Synth& s) {
    auto b = s.Silence(0.9f);
    // Two bell strikes 0.07 s apart. The second is higher and quieter.
    s.AddTone(b, {.length = 0.9f, .fromHz = 1318.5f, .toHz = 1318.5f, .gain = 0.5f, .decay = 4.5f, .partials = kBell});
    s.AddTone(b, {.start = 0.07f, .length = 0.8f, .fromHz = 1975.5f, .toHz = 1975.5f, .gain = 0.35f, .decay = 5.0f,
                  .partials = kBell});
    return b;
}

std::vector<float> Door(Synth& s) {
    auto b = s.Silence(0.7f);
    // A low creak that rises from 70 to 95 Hz under dark noise. A short metal knock at 0.55 s
    // closes it.
    s.AddTone(b, {.length = 0.7f, .fromHz = 70.0f, .toHz = 95.0f, .gain = 0.6f, .attack = 0.05f, .decay = 3.0f,
                  .partials = {{1.0f, 1.0f}, {2.0f, 0.5f}, {3.0f, 0.3f}, {4.0f, 0.2f}}});
    s.AddNoise(b, {.length = 0.6f, .gain = 0.3f, .attack = 0.05f, .decay = 3.5f, .brightness = 0.15f});
    s.AddTone(b, {.start = 0.55f, .length = 0.15f, .fromHz = 220.0f, .toHz = 200.0f, .gain = 0.4f, .decay = 30.0f,
                  .partials = kMetal});
    return b;
}

std::vector<float> Drop(Synth& s) {
    auto b = s.Silence(0.9f);
    // A long fall from 880 to 110 Hz. At 0.68 s, just before the fall ends, a low thump and a
    // noise burst start, so they overlap it by 0.02 s.
    s.AddTone(b, {.length = 0.7f, .fromHz = 880.0f, .toHz = 110.0f, .gain = 0.45f, .attack = 0.01f, .decay = 1.5f,
                  .partials = kWarm});
    s.AddTone(b, {.start = 0.68f, .length = 0.22f, .fromHz = 90.0f, .toHz = 50.0f, .gain = 0.8f, .decay = 16.0f,
                  .partials = kWarm});
    s.AddNoise(b, {.start = 0.68f, .length = 0.2f, .gain = 0.5f, .decay = 20.0f, .brightness = 0.2f});
    return b;
}

std::vector<float> BoxClose(Synth& s) {
    auto b = s.Silence(0.4f);
    // A falling pair of tones, the second from 0.12 s with a soft click. BoxOpen below uses a
    // rising pair for contrast.
    s.AddTone(b, {.length = 0.2f, .fromHz = 523.3f, .toHz = 523.3f, .gain = 0.4f, .decay = 10.0f, .partials = kWarm});
    s.AddTone(b, {.start = 0.12f, .length = 0.28f, .fromHz = 392.0f, .toHz = 392.0f, .gain = 0.4f, .decay = 8.0f,
                  .partials = kWarm});
    s.AddNoise(b, {.start = 0.12f, .length = 0.06f, .gain = 0.2f, .decay = 60.0f, .brightness = 0.3f});
    return b;
}

std::vector<float> BoxOpen(Synth& s) {
    auto b = s.Silence(0.5f);
    // The noise fades in over 0.15 s under the rising pair.
    s.AddNoise(b, {.length = 0.35f, .gain = 0.15f, .attack = 0.15f, .decay = 8.0f, .brightness = 0.1f});
    s.AddTone(b, {.length = 0.25f, .fromHz = 392.0f, .toHz = 392.0f, .gain = 0.4f, .decay = 8.0f, .partials = kWarm});
    s.AddTone(b, {.start = 0.12f, .length = 0.38f, .fromHz = 587.3f, .toHz = 587.3f, .gain = 0.4f, .decay = 6.0f,
                  .partials = kWarm});
    return b;
}

// Rising for teleenter and falling for teleexit. The second layer runs an octave above with bell
// partials, and the noise swells in over 0.2 s.
std::vector<float> TeleSweep(Synth& s, float fromHz, float toHz) {
    auto b = s.Silence(0.8f);
    s.AddTone(b, {.length = 0.8f, .fromHz = fromHz, .toHz = toHz, .gain = 0.4f, .attack = 0.05f, .decay = 3.0f,
                  .partials = {{1.0f, 1.0f}, {1.5f, 0.5f}, {2.01f, 0.4f}}});
    s.AddTone(b, {.length = 0.8f, .fromHz = fromHz * 2.0f, .toHz = toHz * 2.0f, .gain = 0.15f, .attack = 0.1f,
                  .decay = 2.5f, .partials = kBell});
    s.AddNoise(b, {.length = 0.8f, .gain = 0.12f, .attack = 0.2f, .decay = 4.0f, .brightness = 0.7f});
    return b;
}

// Each note starts `step` later than the one before and rings to the end of the buffer. For tada
// that gives starts at 0, 0.09, 0.18 and 0.27 s and lengths from 1.2 down to 0.93 s. With enough
// notes a start could pass `length`; AddTone then writes nothing for it.
std::vector<float> Arpeggio(Synth& s, const std::vector<float>& notes, float step, float length) {
    auto b = s.Silence(length);
    float start = 0.0f;
    for (const float hz : notes) {
        s.AddTone(b, {.start = start, .length = length - start, .fromHz = hz, .toHz = hz, .gain = 0.35f,
                      .decay = 3.0f, .partials = kBell});
        start += step;
    }
    return b;
}

}  // namespace

std::vector<NamedSound> MakeSoundEffects(Synth& synth) {
    // Elements of a braced list are built in order, which fixes the order in which the shared
    // noise state is used.
    std::vector<NamedSound> sounds = {
        {"step1", Step(synth)},
        {"weak", Weak(synth)},
        {"metal", Metal(synth)},
        {"ring", Ring(synth)},
        {"door", Door(synth)},
        {"drop", Drop(synth)},
        {"box_close", BoxClose(synth)},
        {"box_open", BoxOpen(synth)},
        {"teleenter", TeleSweep(synth, 300.0f, 1200.0f)},
        {"teleexit", TeleSweep(synth, 1200.0f, 300.0f)},
        {"tada", Arpeggio(synth, {523.3f, 659.3f, 784.0f, 1046.5f}, 0.09f, 1.2f)},
        {"finish", Arpeggio(synth, {392.0f, 493.9f, 587.3f, 784.0f, 987.8f}, 0.06f, 1.6f)},
    };
    for (auto& [name, samples] : sounds) {
        // Each effect is scaled to its own peak of 0.8, so every file reaches the same peak
        // whatever its recipe's gains.
        Synth::Normalise(samples, 0.8f);
    }
    return sounds;
}
