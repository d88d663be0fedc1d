// A small additive synthesiser for the game's own sound effects and music:
// every sample is computed from oscillators, envelopes and seeded noise, so the
// same build always writes the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Synth {
public:
    explicit Synth(int sampleRate);

    int SampleRate() const { return m_sampleRate; }

    // A mono buffer of the given length in seconds, silent.
    std::vector<float> Silence(float seconds) const;

    // Mixes a tone into the buffer from `start` seconds: frequency glides from
    // `fromHz` to `toHz`, partials are (ratio, gain) pairs, amplitude decays
    // exponentially at `decay` per second after an attack of `attack` seconds.
    struct Tone {
        float start = 0.0f;
        float length = 0.2f;
        float fromHz = 440.0f;
        float toHz = 440.0f;
        float gain = 0.5f;
        float attack = 0.005f;
        float decay = 6.0f;
        std::vector<std::pair<float, float>> partials = {{1.0f, 1.0f}};
    };
    void AddTone(std::vector<float>& buffer, const Tone& tone) const;

    // Mixes low-passed noise: `brightness` 0..1 sets the one-pole filter.
    struct Noise {
        float start = 0.0f;
        float length = 0.1f;
        float gain = 0.3f;
        float attack = 0.002f;
        float decay = 20.0f;
        float brightness = 0.5f;
    };
    void AddNoise(std::vector<float>& buffer, const Noise& noise);

    // Scales the buffer so its loudest sample reaches `peak`.
    static void Normalise(std::vector<float>& buffer, float peak);

private:
    float NextNoise();

    int m_sampleRate;
    uint32_t m_noiseState = 0x2545F491u;
};
