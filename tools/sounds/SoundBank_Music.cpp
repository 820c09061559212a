// The three music beds: a relaxed menu loop, a short level-clear fanfare and a driving finale
// loop. A tiny sequencer places notes of five synthesised instruments (pad, bass, electric
// piano lead, bell, drums) and runs a stereo room reverb over the mix. Loops are rendered twice
// and the second pass kept, so the reverb and release tails of the end already ring under the
// start and the file wraps without a seam.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sounds/Biquad.h"
#include "tools/sounds/SoundRecipes.h"
#include "tools/sounds/Synth.h"

namespace tools::recipes {
namespace {
using namespace synth;
using engine::RandomStream;

enum class Instrument { Pad, Bass, Keys, Bell, Kick, Snare, Hat, OpenHat, Crash };

struct Note {
    double beat;  // start, beats from the bar line of bar 1
    double len;   // beats
    int midi;     // pitch (ignored by drums)
    float vel;    // 0..1
    Instrument instrument;
};

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A band-limited sawtooth (polyBLEP): bright but without the aliasing whistle of a naive one.
class Saw {
public:
    explicit Saw(double hz, double phase) : dt_(hz / kRate), phase_(phase) {}
    float Next() {
        double t = phase_;
        double v = 2.0 * t - 1.0;
        if (t < dt_) {
            double x = t / dt_;
            v -= x + x - x * x - 1.0;
        } else if (t > 1.0 - dt_) {
            double x = (t - 1.0) / dt_;
            v -= x * x + x + x + 1.0;
        }
        phase_ += dt_;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return static_cast<float>(v);
    }

private:
    double dt_, phase_;
};

// One note rendered on its own (mono), release included.
Buffer RenderNote(const Note& n, double beatSeconds, RandomStream& rng) {
    double hold = n.len * beatSeconds;
    double hz = Hz(n.midi);
    switch (n.instrument) {
        case Instrument::Pad: {
            double attack = 0.35, release = 0.8;
            Buffer b = Silence(hold + release);
            Saw a(hz * 0.996, rng.Value()), c(hz * 1.004, rng.Value()), o(hz * 0.5, rng.Value());
            Biquad lp(Biquad::Shape::LowPass, std::min(2200.0, hz * 5), 0.6);
            for (size_t i = 0; i < b.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                double env = std::min(1.0, t / attack) * (t < hold ? 1.0 : std::max(0.0, 1.0 - (t - hold) / release));
                b[i] = static_cast<float>(lp.Process((a.Next() + c.Next() + 0.5f * o.Next()) * 0.3f) * env);
            }
            return b;
        }
        case Instrument::Bass: {
            double release = 0.08;
            Buffer b = Silence(hold + release);
            Saw s(hz, 0.0);
            Biquad lp(Biquad::Shape::LowPass, 520, 0.9);
            double ph = 0;
            for (size_t i = 0; i < b.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                ph += 2 * kPi * hz / kRate;
                double env = std::min(1.0, t / 0.004) * (0.6 + 0.4 * Decay(t, 0.4)) *
                             (t < hold ? 1.0 : std::max(0.0, 1.0 - (t - hold) / release));
                b[i] = static_cast<float>((std::sin(ph) * 0.8 + lp.Process(s.Next()) * 0.45) * env);
            }
            return b;
        }
        case Instrument::Keys: {
            // Two-operator FM: the modulation fades faster than the tone, like a struck tine.
            double release = 0.35;
            Buffer b = Silence(hold + release);
            double pc = 0, pm = 0;
            for (size_t i = 0; i < b.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                pc += 2 * kPi * hz / kRate;
                pm += 2 * kPi * hz / kRate;
                double index = 0.3 + 1.6 * Decay(t, 0.5);
                double env = std::min(1.0, t / 0.003) * Decay(t, 2.2) *
                             (t < hold ? 1.0 : std::max(0.0, 1.0 - (t - hold) / release));
                b[i] = static_cast<float>(std::sin(pc + index * std::sin(pm)) * env);
            }
            return b;
        }
        case Instrument::Bell: {
            Buffer b = Modal({{hz, 1.6, 1.0}, {hz * 2.0, 1.0, 0.4}, {hz * 3.0, 0.6, 0.15}, {hz * 4.2, 0.4, 0.1}},
                             std::max(hold, 1.8), rng);
            FadeIn(b, 0.002);
            return b;
        }
        case Instrument::Kick: {
            Buffer b = Thump(160, 48, 0.03, 0.35, 0.45);
            MixInto(b, NoiseBurst(rng, 0.01, 0.0, 0.004, 1000, 6000), 0, 0.15f);
            return b;
        }
        case Instrument::Snare: {
            Buffer b = Thump(240, 180, 0.02, 0.09, 0.25);
            Scale(b, 0.5f);
            MixInto(b, NoiseBurst(rng, 0.25, 0.0005, 0.14, 900, 8000), 0, 0.8f);
            return b;
        }
        case Instrument::Hat:
            return NoiseBurst(rng, 0.06, 0.0005, 0.035, 7000, 0);
        case Instrument::OpenHat:
            return NoiseBurst(rng, 0.3, 0.001, 0.22, 6500, 0);
        case Instrument::Crash: {
            Buffer b = NoiseBurst(rng, 2.5, 0.002, 1.6, 3500, 14000);
            MixInto(b, NoiseBurst(rng, 0.5, 0.001, 0.3, 1200, 6000), 0, 0.4f);
            return b;
        }
    }
    return {};
}

// Mix level and stereo position (-1 left .. 1 right) per instrument.
void Placement(Instrument i, float& gain, float& pan, float& send) {
    switch (i) {
        case Instrument::Pad: gain = 0.22f; pan = 0.0f; send = 0.5f; return;
        case Instrument::Bass: gain = 0.55f; pan = 0.0f; send = 0.05f; return;
        case Instrument::Keys: gain = 0.32f; pan = 0.15f; send = 0.35f; return;
        case Instrument::Bell: gain = 0.2f; pan = -0.35f; send = 0.5f; return;
        case Instrument::Kick: gain = 0.7f; pan = 0.0f; send = 0.05f; return;
        case Instrument::Snare: gain = 0.35f; pan = 0.05f; send = 0.25f; return;
        case Instrument::Hat: gain = 0.12f; pan = 0.3f; send = 0.1f; return;
        case Instrument::OpenHat: gain = 0.1f; pan = 0.3f; send = 0.15f; return;
        case Instrument::Crash: gain = 0.16f; pan = -0.25f; send = 0.3f; return;
    }
}

// A small room: four damped combs into two all-passes per channel (different lengths left and
// right so the tail is wide).
class Reverb {
public:
    explicit Reverb(int spread) {
        const int combs[4] = {1557, 1617, 1491, 1422};
        const int passes[2] = {556, 441};
        for (int k = 0; k < 4; ++k) comb_[k].assign(static_cast<size_t>(combs[k] + spread), 0.0f);
        for (int k = 0; k < 2; ++k) pass_[k].assign(static_cast<size_t>(passes[k] + spread), 0.0f);
    }
    float Process(float x) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            std::vector<float>& d = comb_[k];
            float y = d[combAt_[k]];
            damp_[k] = y * 0.7f + damp_[k] * 0.3f;
            d[combAt_[k]] = x + damp_[k] * 0.8f;
            combAt_[k] = (combAt_[k] + 1) % d.size();
            sum += y;
        }
        for (int k = 0; k < 2; ++k) {
            std::vector<float>& d = pass_[k];
            float buffered = d[passAt_[k]];
            d[passAt_[k]] = sum + buffered * 0.5f;
            passAt_[k] = (passAt_[k] + 1) % d.size();
            sum = buffered - sum;
        }
        return sum * 0.25f;
    }

private:
    std::vector<float> comb_[4], pass_[2];
    size_t combAt_[4] = {0, 0, 0, 0}, passAt_[2] = {0, 0};
    float damp_[4] = {0, 0, 0, 0};
};

// Renders notes into an interleaved stereo buffer of the given length (frames); later frames
// are dropped. Note k draws its noise from a stream keyed by k modulo scoreLength, so a score
// repeated in the list sounds the same each time (0: the whole list is one score).
Buffer RenderSong(const std::vector<Note>& notes, double bpm, int frames, uint32_t seed, size_t scoreLength = 0) {
    if (scoreLength == 0) scoreLength = notes.size();
    double beatSeconds = 60.0 / bpm;
    Buffer dryL(static_cast<size_t>(frames), 0.0f), dryR = dryL, sendL = dryL, sendR = dryL;
    for (size_t k = 0; k < notes.size(); ++k) {
        const Note& n = notes[k];
        // Each note owns its stream (by its place in the score) so two passes sound the same.
        RandomStream rng(seed ^ static_cast<uint32_t>((k % scoreLength) * 2654435761u));
        Buffer b = RenderNote(n, beatSeconds, rng);
        float gain = 0.0f, pan = 0.0f, send = 0.0f;
        Placement(n.instrument, gain, pan, send);
        gain *= n.vel;
        float gl = static_cast<float>(std::cos(0.25 * kPi * (pan + 1.0))) * 1.41421f;
        float gr = static_cast<float>(std::sin(0.25 * kPi * (pan + 1.0))) * 1.41421f;
        int start = static_cast<int>(std::lround(n.beat * beatSeconds * kRate));
        for (size_t i = 0; i < b.size(); ++i) {
            size_t at = static_cast<size_t>(start) + i;
            if (at >= static_cast<size_t>(frames)) break;
            float x = b[i] * gain;
            dryL[at] += x * gl;
            dryR[at] += x * gr;
            sendL[at] += x * gl * send;
            sendR[at] += x * gr * send;
        }
    }
    Reverb rl(0), rr(23);
    Buffer st(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
        st[2 * i] = Saturate(dryL[i] + rl.Process(sendL[i]));
        st[2 * i + 1] = Saturate(dryR[i] + rr.Process(sendR[i]));
    }
    return st;
}

// A loop of `beats` beats: the score is played twice and the second pass kept.
Buffer RenderLoop(const std::vector<Note>& score, double bpm, double beats, uint32_t seed) {
    std::vector<Note> twice = score;
    for (const Note& n : score) {
        Note m = n;
        m.beat += beats;
        twice.push_back(m);
    }
    // A whole number of frames per beat keeps the second pass sample-aligned with the first.
    int loopFrames = static_cast<int>(std::lround(beats * 60.0 / bpm * kRate));
    Buffer st = RenderSong(twice, bpm, loopFrames * 2, seed, score.size());
    return Buffer(st.begin() + loopFrames * 2, st.end());
}

struct Chord {
    int root;               // midi of the bass note
    std::vector<int> pad;   // midi of the pad voices
};

void AddChords(std::vector<Note>& s, const std::vector<Chord>& chords, double beatsPerChord, bool bassEighths) {
    for (size_t c = 0; c < chords.size(); ++c) {
        double at = c * beatsPerChord;
        for (int p : chords[c].pad) s.push_back({at, beatsPerChord - 0.05, p, 0.8f, Instrument::Pad});
        if (bassEighths) {
            for (int e = 0; e < static_cast<int>(beatsPerChord * 2); ++e)
                s.push_back({at + e * 0.5, 0.4, chords[c].root, e % 2 ? 0.7f : 0.95f, Instrument::Bass});
        } else {
            s.push_back({at, 1.4, chords[c].root, 1.0f, Instrument::Bass});
            s.push_back({at + 1.5, 0.4, chords[c].root, 0.7f, Instrument::Bass});
            s.push_back({at + 2.0, 1.4, chords[c].root + 7, 0.85f, Instrument::Bass});
            s.push_back({at + 3.5, 0.4, chords[c].root + 12, 0.6f, Instrument::Bass});
        }
    }
}

void AddMelody(std::vector<Note>& s, const std::vector<std::array<double, 3>>& line, Instrument instrument, float vel) {
    for (const auto& n : line) s.push_back({n[0], n[1], static_cast<int>(n[2]), vel, instrument});
}

std::vector<Note> MenuScore() {
    // C - Am - F - G - C - Em - F - G at an easy 90 BPM.
    std::vector<Note> s;
    AddChords(s,
              {{36, {60, 64, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}, {43, {59, 62, 67}},
               {36, {60, 64, 67}}, {40, {59, 64, 67}}, {41, {60, 65, 69}}, {43, {59, 62, 67}}},
              4.0, false);
    AddMelody(s,
              {{{0, 1.5, 76}}, {{1.5, 0.5, 74}}, {{2, 1, 72}}, {{3, 1, 67}},
               {{4, 1.5, 69}}, {{5.5, 0.5, 72}}, {{6, 2, 76}},
               {{8, 1.5, 77}}, {{9.5, 0.5, 76}}, {{10, 1, 72}}, {{11, 1, 69}},
               {{12, 1, 67}}, {{13, 1, 71}}, {{14, 2, 74}},
               {{16, 1, 76}}, {{17, 1, 79}}, {{18, 1, 76}}, {{19, 1, 72}},
               {{20, 1.5, 71}}, {{21.5, 0.5, 74}}, {{22, 2, 76}},
               {{24, 1, 77}}, {{25, 1, 81}}, {{26, 1, 79}}, {{27, 1, 77}},
               {{28, 2, 74}}, {{30, 2, 67}}},
              Instrument::Keys, 0.9f);
    for (int bar = 0; bar < 8; ++bar) {
        double at = bar * 4.0;
        s.push_back({at, 1, 0, 0.8f, Instrument::Kick});
        s.push_back({at + 2.5, 1, 0, 0.5f, Instrument::Kick});
        s.push_back({at + 1, 1, 0, 0.45f, Instrument::Snare});
        s.push_back({at + 3, 1, 0, 0.45f, Instrument::Snare});
        for (int e = 0; e < 8; ++e) s.push_back({at + e * 0.5, 0.5, 0, e % 2 ? 0.5f : 0.8f, Instrument::Hat});
        if (bar % 2 == 1) s.push_back({at + 3.5, 1.5, 84, 0.6f, Instrument::Bell});
    }
    return s;
}

std::vector<Note> FinaleScore() {
    // Am - F - C - G twice at 120 BPM, four on the floor, eighth-note bass, a soaring line.
    std::vector<Note> s;
    std::vector<Chord> prog = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {43, {55, 59, 62}}};
    std::vector<Chord> twice = prog;
    twice.insert(twice.end(), prog.begin(), prog.end());
    AddChords(s, twice, 4.0, true);
    AddMelody(s,
              {{{0, 0.5, 69}}, {{0.5, 0.5, 72}}, {{1, 1, 76}}, {{2, 0.5, 74}}, {{2.5, 0.5, 72}}, {{3, 1, 76}},
               {{4, 1.5, 77}}, {{5.5, 0.5, 76}}, {{6, 1, 72}}, {{7, 1, 69}},
               {{8, 0.5, 67}}, {{8.5, 0.5, 72}}, {{9, 1, 76}}, {{10, 1, 79}}, {{11, 1, 76}},
               {{12, 1.5, 74}}, {{13.5, 0.5, 71}}, {{14, 2, 67}},
               {{16, 0.5, 69}}, {{16.5, 0.5, 72}}, {{17, 1, 76}}, {{18, 1, 81}}, {{19, 1, 79}},
               {{20, 1, 77}}, {{21, 1, 76}}, {{22, 1, 77}}, {{23, 1, 81}},
               {{24, 1.5, 79}}, {{25.5, 0.5, 76}}, {{26, 1, 72}}, {{27, 1, 76}},
               {{28, 2, 74}}, {{30, 1, 71}}, {{31, 1, 74}}},
              Instrument::Keys, 1.0f);
    for (int bar = 0; bar < 8; ++bar) {
        double at = bar * 4.0;
        for (int b = 0; b < 4; ++b) s.push_back({at + b, 1, 0, 0.9f, Instrument::Kick});
        s.push_back({at + 1, 1, 0, 0.7f, Instrument::Snare});
        s.push_back({at + 3, 1, 0, 0.7f, Instrument::Snare});
        for (int e = 0; e < 4; ++e) {
            s.push_back({at + e + 0.0, 0.5, 0, 0.55f, Instrument::Hat});
            s.push_back({at + e + 0.5, 0.5, 0, 0.7f, Instrument::OpenHat});
        }
        if (bar % 4 == 0) s.push_back({at, 4, 0, 0.7f, Instrument::Crash});
        if (bar == 7) {
            s.push_back({at + 3.5, 0.5, 0, 0.6f, Instrument::Snare});
            s.push_back({at + 3.75, 0.25, 0, 0.7f, Instrument::Snare});
        }
    }
    return s;
}

std::vector<Note> LevelClearScore() {
    // A rising C major arpeggio into a held chord with bells and a cymbal.
    std::vector<Note> s;
    const int arp[] = {60, 64, 67, 72, 76, 79};
    for (int k = 0; k < 6; ++k) s.push_back({k * 0.25, 0.3, arp[k], 0.9f, Instrument::Keys});
    for (int p : {60, 64, 67, 72}) s.push_back({1.5, 4.0, p, 0.9f, Instrument::Pad});
    s.push_back({1.5, 3.0, 36, 1.0f, Instrument::Bass});
    s.push_back({1.5, 2.0, 84, 0.9f, Instrument::Bell});
    s.push_back({2.0, 2.0, 88, 0.7f, Instrument::Bell});
    s.push_back({2.5, 2.0, 91, 0.6f, Instrument::Bell});
    s.push_back({1.5, 2.5, 79, 0.9f, Instrument::Keys});
    s.push_back({1.5, 1, 0, 1.0f, Instrument::Kick});
    s.push_back({1.5, 4, 0, 0.9f, Instrument::Crash});
    s.push_back({1.0, 0.25, 0, 0.5f, Instrument::Snare});
    s.push_back({1.25, 0.25, 0, 0.7f, Instrument::Snare});
    return s;
}

SoundAsset Stereo(std::string name, std::string category, bool loop, Buffer samples) {
    SoundAsset a;
    a.Group = name;
    a.Name = std::move(name);
    a.Category = std::move(category);
    a.Channels = 2;
    a.Loop = loop;
    a.Samples = std::move(samples);
    return a;
}

}  // namespace

void Music(std::vector<SoundAsset>& out) {
    out.push_back(Stereo("music/menu", "music", true, RenderLoop(MenuScore(), 90.0, 32.0, SeedOf("music/menu"))));
    out.push_back(Stereo("music/level_clear", "music_sting", false,
                         RenderSong(LevelClearScore(), 120.0, Frames(5.0), SeedOf("music/level_clear"))));
    out.push_back(Stereo("music/finale", "music", true, RenderLoop(FinaleScore(), 120.0, 32.0, SeedOf("music/finale"))));
}

}  // namespace tools::recipes
