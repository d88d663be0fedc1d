// Writes a looping piece of music from a chord progression: a pad, a bass line,
// a seeded arpeggio melody and soft off-beat ticks, mixed to stereo.
#pragma once

#include <cstdint>
#include <vector>

#include "Synth.h"

struct Chord {
    int root;        // semitones above the key
    bool minor;
};

struct Piece {
    float keyHz = 220.0f;
    float beatsPerMinute = 90.0f;
    std::vector<Chord> progression;  // one chord a bar, repeated to fill `bars`
    int bars = 16;
    uint32_t seed = 1;
    float tickGain = 0.0f;
};

class MusicComposer {
public:
    explicit MusicComposer(int sampleRate);

    // Interleaved stereo samples, left first.
    std::vector<float> Compose(const Piece& piece);

private:
    void AddPad(std::vector<float>& left, std::vector<float>& right, const Piece& piece) const;
    void AddBass(std::vector<float>& mono, const Piece& piece) const;
    void AddMelody(std::vector<float>& left, std::vector<float>& right, const Piece& piece);
    void AddTicks(std::vector<float>& mono, const Piece& piece);
    uint32_t NextRandom();

    Synth m_synth;
    uint32_t m_random = 1;
};
