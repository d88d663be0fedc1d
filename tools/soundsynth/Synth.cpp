/*
 * Renders tones and noise sample by sample into float buffers at a fixed sample rate. AddTone sums
 * sine partials with per-partial phase, AddNoise low-passes an xorshift stream, and both shape
 * amplitude with the same attack-then-decay envelope and a 10 ms tail fade. Normalise rescales a
 * finished buffer.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318530718f;

// A linear ramp over `attack`, then an exponential fall: with decay 6 the level is e^-3, about
// 0.05, half a second after the attack. A zero attack never takes the ramp, so it never divides by
// zero.
float Envelope(float t, float attack, float decay) {
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) * decay);
}

// A short fade at the end so no sound stops with a click.
float Tail(float t, float length) {
    constexpr float kFade = 0.01f;
    const float left = length - t;
    // With length 0.2, t 0.195 leaves 0.005 s and gives 0.5.
    return left < kFade ? std::max(0.0f, left / kFade) : 1.0f;
}
}  // namespace

Synth::Synth(int sampleRate) : m_sampleRate(sampleRate) {}

std::vector<float> Synth::Silence(float seconds) const {
    // The length is truncated: 0.18 s at 22050 Hz is 3969 samples.
    return std::vector<float>(static_cast<size_t>(seconds * static_cast<float>(m_sampleRate)), 0.0f);
}

void Synth::AddTone(std::vector<float>& buffer, const Tone& tone) const {
    const auto first = static_cast<size_t>(tone.start * static_cast<float>(m_sampleRate));
    const auto count = static_cast<size_t>(tone.length * static_cast<float>(m_sampleRate));
    const float dt = 1.0f / static_cast<float>(m_sampleRate);
    std::vector<float> phases(tone.partials.size(), 0.0f);
    // Samples past the buffer's end are dropped, so a tone may run longer than its buffer.
    for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
        const float t = static_cast<float>(i) * dt;
        const float hz = tone.fromHz + (tone.toHz - tone.fromHz) * (t / tone.length);
        float value = 0.0f;
        for (size_t p = 0; p < tone.partials.size(); ++p) {
            // Phase is accumulated, not computed from t, so a glide stays continuous. The fmod
            // keeps it small enough to hold float precision over long tones.
            phases[p] = std::fmod(phases[p] + kTwoPi * hz * tone.partials[p].first * dt, kTwoPi);
            value += std::sin(phases[p]) * tone.partials[p].second;
        }
        buffer[first + i] += value * tone.gain * Envelope(t, tone.attack, tone.decay) * Tail(t, tone.length);
    }
}

void Synth::AddNoise(std::vector<float>& buffer, const Noise& noise) {
    const auto first = static_cast<size_t>(noise.start * static_cast<float>(m_sampleRate));
    const auto count = static_cast<size_t>(noise.length * static_cast<float>(m_sampleRate));
    const float dt = 1.0f / static_cast<float>(m_sampleRate);
    float filtered = 0.0f;
    for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
        const float t = static_cast<float>(i) * dt;
        // A one-pole low-pass: brightness 1 passes raw noise and small values smooth it towards a
        // rumble. This draws on m_noiseState, which is why AddNoise is not const.
        filtered += (NextNoise() - filtered) * noise.brightness;
        buffer[first + i] += filtered * noise.gain * Envelope(t, noise.attack, noise.decay) * Tail(t, noise.length);
    }
}

void Synth::Normalise(std::vector<float>& buffer, float peak) {
    float loudest = 0.0f;
    for (const float s : buffer) {
        loudest = std::max(loudest, std::fabs(s));
    }
    // An all-silent buffer is left as it is rather than divided by zero.
    if (loudest <= 0.0f) {
        return;
    }
    for (float& s : buffer) {
        s *= peak / loudest;
    }
}

float Synth::NextNoise() {
    // Xorshift with shifts 13, 17 and 5.
    m_noiseState ^= m_noiseState << 13;
    m_noiseState ^= m_noiseState >> 17;
    m_noiseState ^= m_noiseState << 5;
    // Maps the 32-bit state onto -1 to just under 1.
    return static_cast<float>(m_noiseState) / 2147483648.0f - 1.0f;
}
