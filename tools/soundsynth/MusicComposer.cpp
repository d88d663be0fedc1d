/*
 * Builds a looping stereo piece bar by bar from a Piece. Compose reseeds the melody generator,
 * makes three silent buffers (left, right and a centre shared by both sides) and has the pad,
 * bass, melody and tick layers mix into them. It then interleaves and normalises the result. Every
 * layer takes its timing from BarSeconds and its harmony from ChordOfBar. The melody's rests,
 * octaves and tones come from NextRandom, so the seed fixes them. The ticks use the Synth's own
 * noise state, which carries over from one Compose call to the next.
 */
#include "MusicComposer.h"

#include <cmath>

namespace {

// Equal-tempered step from the key: with keyHz 220, 12 semitones gives 440 Hz and 7 gives about
// 329.6 Hz.
float NoteHz(float keyHz, int semitones) {
    return keyHz * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}

// Root, third and fifth in semitones above the key: a major chord on 8 gives {8, 12, 15}, a minor
// one {8, 11, 15}.
std::vector<int> ChordTones(const Chord& chord) {
    return {chord.root, chord.root + (chord.minor ? 3 : 4), chord.root + 7};
}

// Four beats a bar: 90 beats a minute gives 2.67 s a bar, 76 gives about 3.16 s.
float BarSeconds(const Piece& piece) {
    return 4.0f * 60.0f / piece.beatsPerMinute;
}

// Cycles the progression, so with four chords bar 5 plays chord 1. The progression must not be
// empty, since the modulo divides by its size.
const Chord& ChordOfBar(const Piece& piece, int bar) {
    return piece.progression[static_cast<size_t>(bar) % piece.progression.size()];
}

}  // namespace

MusicComposer::MusicComposer(int sampleRate) : m_synth(sampleRate) {}

std::vector<float> MusicComposer::Compose(const Piece& piece) {
    // Reseeding here makes each Compose of the same Piece write the same melody, whatever was
    // composed before.
    m_random = piece.seed;
    // 16 bars at 96 beats a minute is 2.5 s times 16, which is 40 s.
    const float length = BarSeconds(piece) * static_cast<float>(piece.bars);
    auto left = m_synth.Silence(length);
    auto right = m_synth.Silence(length);
    auto centre = m_synth.Silence(length);
    AddPad(left, right, piece);
    AddBass(centre, piece);
    AddMelody(left, right, piece);
    AddTicks(centre, piece);

    // The centre buffer is added to both sides, so the bass and ticks sit in the middle.
    std::vector<float> stereo(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        stereo[2 * i] = left[i] + centre[i];
        stereo[2 * i + 1] = right[i] + centre[i];
    }
    // Normalising after the mix sets the loudest interleaved sample to 0.7, so the gains above
    // only set the balance between layers.
    Synth::Normalise(stereo, 0.7f);
    return stereo;
}

void MusicComposer::AddPad(std::vector<float>& left, std::vector<float>& right, const Piece& piece) const {
    const float bar = BarSeconds(piece);
    for (int b = 0; b < piece.bars; ++b) {
        for (const int tone : ChordTones(ChordOfBar(piece, b))) {
            const float hz = NoteHz(piece.keyHz, tone);
            // Each chord tone lasts 5% past its bar to overlap the next chord. In the last bar
            // AddTone stops at the buffer's end.
            Synth::Tone pad{.start = static_cast<float>(b) * bar, .length = bar * 1.05f, .fromHz = hz, .toHz = hz,
                            .gain = 0.12f, .attack = bar * 0.3f, .decay = 0.6f,
                            .partials = {{1.0f, 1.0f}, {2.0f, 0.25f}, {3.0f, 0.08f}}};
            m_synth.AddTone(left, pad);
            // The right copy is detuned by 0.3%, so the two sides beat slowly against each other.
            pad.fromHz = pad.toHz = hz * 1.003f;
            m_synth.AddTone(right, pad);
        }
    }
}

void MusicComposer::AddBass(std::vector<float>& mono, const Piece& piece) const {
    const float beat = BarSeconds(piece) / 4.0f;
    for (int b = 0; b < piece.bars; ++b) {
        // Half the key frequency puts the bass an octave below the pad's root.
        const float hz = NoteHz(piece.keyHz / 2.0f, ChordOfBar(piece, b).root);
        // The bass plays on beats 0 and 2 of each bar. Each note lasts 1.8 beats, just short of
        // the next.
        for (const int onBeat : {0, 2}) {
            m_synth.AddTone(mono, {.start = (static_cast<float>(b) * 4.0f + static_cast<float>(onBeat)) * beat,
                                   .length = beat * 1.8f, .fromHz = hz, .toHz = hz, .gain = 0.3f, .attack = 0.01f,
                                   .decay = 2.5f, .partials = {{1.0f, 1.0f}, {2.0f, 0.4f}, {3.0f, 0.15f}}});
        }
    }
}

void MusicComposer::AddMelody(std::vector<float>& left, std::vector<float>& right, const Piece& piece) {
    const float eighth = BarSeconds(piece) / 8.0f;
    const std::vector<std::pair<float, float>> bell = {{1.0f, 1.0f}, {2.0f, 0.2f}, {4.01f, 0.12f}};
    for (int b = 0; b < piece.bars; ++b) {
        const auto tones = ChordTones(ChordOfBar(piece, b));
        for (int step = 0; step < 8; ++step) {
            // Rests keep the line breathing; the last bar of every four stays sparse.
            const bool sparseBar = b % 4 == 3;
            // NextRandom is called before the sparse check, so every step uses one draw whether or
            // not it rests. On average a quarter of steps rest, and in every fourth bar the odd
            // eighths rest too.
            if (NextRandom() % 4 == 0 || (sparseBar && step % 2 == 1)) {
                continue;
            }
            // A third of the notes go two octaves up, the rest one octave up. These draws happen
            // only for sounding steps, so reordering them changes the whole melody for a seed.
            const int octave = (NextRandom() % 3 == 0) ? 24 : 12;
            const float hz = NoteHz(piece.keyHz, tones[NextRandom() % tones.size()] + octave);
            const float start = (static_cast<float>(b) * 8.0f + static_cast<float>(step)) * eighth;
            Synth::Tone note{.start = start, .length = eighth * 3.0f, .fromHz = hz, .toHz = hz, .gain = 0.16f,
                             .attack = 0.004f, .decay = 5.0f, .partials = bell};
            // Even steps lean right and odd steps left: pan 0.7 gives 0.048 to the left and 0.112
            // to the right.
            const float pan = (step % 2 == 0) ? 0.7f : 0.3f;
            note.gain = 0.16f * (1.0f - pan);
            m_synth.AddTone(left, note);
            note.gain = 0.16f * pan;
            m_synth.AddTone(right, note);
        }
    }
}

void MusicComposer::AddTicks(std::vector<float>& mono, const Piece& piece) {
    // A zero tickGain, the Piece default, leaves the centre without ticks.
    if (piece.tickGain <= 0.0f) {
        return;
    }
    const float beat = BarSeconds(piece) / 4.0f;
    for (int i = 0; i < piece.bars * 4; ++i) {
        // The tick sits half a beat after each beat, on the off-beats.
        m_synth.AddNoise(mono, {.start = (static_cast<float>(i) + 0.5f) * beat, .length = 0.06f,
                                .gain = piece.tickGain, .decay = 70.0f, .brightness = 0.95f});
    }
}

// A linear congruential step. The value returned is bits 16 to 30 of the state, from 0 to 32767.
uint32_t MusicComposer::NextRandom() {
    m_random = m_random * 1103515245u + 12345u;
    return (m_random >> 16) & 0x7FFFu;
}
