// Short effects: footsteps, guns and their mechanics, fists, bullet impacts, interface cues,
// objective chimes and the giant's footfall.
#include <cmath>
#include <string>

#include "tools/sounds/Biquad.h"
#include "tools/sounds/SoundRecipes.h"
#include "tools/sounds/Synth.h"

namespace tools::recipes {
namespace {
using namespace synth;
using engine::RandomStream;

// Wraps one-channel samples as an asset and leaves Loop at its SoundAsset default. Takes of one
// sound pass different names but the same group, which is how IndexJson lists them together.
SoundAsset Mono(std::string name, std::string group, std::string category, Buffer samples) {
    SoundAsset s;
    s.Name = std::move(name);
    s.Group = std::move(group);
    s.Category = std::move(category);
    s.Channels = 1;
    s.Samples = std::move(samples);
    return s;
}

// A small hard click (latches, magazine, bolt): an impulse ringing a few tight resonances.
Buffer Click(RandomStream& rng, double baseHz, double t60, double seconds) {
    // The ratios are not whole multiples, so the partials do not fuse into a musical note. A base
    // of 1800 Hz gives 3114, 5238 and 7866 Hz above it, each weaker and shorter than the one
    // below.
    Buffer b = Modal({{baseHz, t60, 1.0},
                      {baseHz * 1.73, t60 * 0.7, 0.6},
                      {baseHz * 2.91, t60 * 0.5, 0.4},
                      {baseHz * 4.37, t60 * 0.35, 0.25}},
                     seconds, rng);
    MixInto(b, NoiseBurst(rng, 0.012, 0.0, 0.006, 1500, 0), 0, 0.8f);
    return b;
}

// Metal sliding on metal: band-passed noise with a rough texture.
Buffer Slide(RandomStream& rng, double seconds, double hz) {
    Buffer b = Silence(seconds);
    Biquad bp(Biquad::Shape::BandPass, hz, 1.5);
    Biquad bp2(Biquad::Shape::BandPass, hz * 1.9, 2.0);
    size_t n = b.size();
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        // Half a sine over the whole length: silent at the start, full in the middle and fading
        // out again, so the slide needs no separate fades.
        double env = std::sin(kPi * t);
        float x = Noise(rng) * (0.6f + 0.4f * rng.Value());
        // Both filters hear the same noise sample, so the upper band at 1.9 times the frequency
        // moves with the main one instead of sounding like a second source.
        b[i] = static_cast<float>((bp.Process(x) + 0.5f * bp2.Process(x)) * env);
    }
    return b;
}

// ---- footsteps ----------------------------------------------------------------------------

Buffer StepAsphalt(RandomStream& rng, double var) {
    // var shifts the pitches of a whole step together: with 0.9 to 1.1 from Footsteps, the 140 Hz
    // here becomes 126 to 154 Hz. The step makers share one signature because Footsteps calls them
    // through a function pointer.
    Buffer b = Thump(140 * var, 70 * var, 0.02, 0.06, 0.26);
    Scale(b, 0.5f);
    // Heel then toe: two gritty scuffs.
    MixInto(b, NoiseBurst(rng, 0.09, 0.002, 0.05, 400 * var, 3500 * var), 0, 0.9f);
    // The toe lands 40.5 to 49.5 ms after the heel, since var scales the delay as well as the
    // band. Its 0.12 s burst is over by 0.17 s, inside the 0.26 s step.
    MixInto(b, NoiseBurst(rng, 0.12, 0.004, 0.07, 800 * var, 5000 * var), Frames(0.045 * var), 0.5f);
    // Grit: a sprinkle of tiny ticks.
    for (int k = 0; k < 6; ++k) {
        Buffer tick = NoiseBurst(rng, 0.01, 0.0, 0.004, 3000, 9000);
        MixInto(b, tick, Frames(rng.Range(0.01f, 0.12f)), rng.Range(0.1f, 0.3f));
    }
    return b;
}

Buffer StepGrass(RandomStream& rng, double var) {
    Buffer b = Thump(110 * var, 60 * var, 0.03, 0.07, 0.34);
    Scale(b, 0.35f);
    // The press carries this step: it rises more slowly and lasts longer than the asphalt scuffs,
    // and the thump under it is scaled lower. The last tick below starts by 0.22 s, so the crackle
    // stays within the press.
    MixInto(b, NoiseBurst(rng, 0.25, 0.02, 0.16, 1500 * var, 7000 * var), 0, 0.6f);
    // Blades crackling: many soft high ticks over the press.
    for (int k = 0; k < 28; ++k) {
        Buffer tick = NoiseBurst(rng, 0.008, 0.0, 0.003, 2500, 10000);
        MixInto(b, tick, Frames(rng.Range(0.005f, 0.22f)), rng.Range(0.15f, 0.45f));
    }
    return b;
}

Buffer StepMetal(RandomStream& rng, double var) {
    Buffer b = Thump(160 * var, 90 * var, 0.02, 0.08, 0.5);
    Scale(b, 0.6f);
    // A walkway or grate: clanky partials that ring a little.
    Buffer ring = Modal({{420 * var, 0.25, 1.0},
                         {1130 * var, 0.18, 0.7},
                         {2210 * var, 0.12, 0.5},
                         {3470 * var, 0.09, 0.35},
                         {5020 * var, 0.06, 0.2}},
                        0.5, rng);
    // The ring is kept well under the noise bursts and the thump. Raised much further, the
    // partials would turn each step into a bell note, which wears quickly when steps repeat.
    MixInto(b, ring, 0, 0.35f);
    MixInto(b, NoiseBurst(rng, 0.05, 0.001, 0.03, 1000, 8000), 0, 0.6f);
    MixInto(b, NoiseBurst(rng, 0.05, 0.001, 0.03, 1500, 8000), Frames(0.05 * var), 0.3f);
    return b;
}

// ---- guns ---------------------------------------------------------------------------------

struct GunShape {
    // Appended to "guns/" to form the asset name, which also seeds the random stream, so renaming
    // a gun changes its noise too.
    const char* name;
    double seconds;    // total length
    double crack;      // level of the supersonic crack
    double bodyHz;     // low-pass of the muzzle blast
    double bodyT60;    // s
    double boomHz;     // pitch of the low boom
    double boomT60;    // s
    double tailT60;    // s, the street's reverberation
    double tailHz;     // low-pass of the reverberation
};

// Values are matched to the GunShape fields by position, so a new field has to be added at the
// same place in every row.
constexpr GunShape kGuns[] = {
    {"pistol", 0.9, 0.5, 3500, 0.10, 120, 0.12, 0.55, 2200},
    {"machine_pistol", 0.5, 0.4, 4200, 0.06, 140, 0.08, 0.30, 2600},
    {"assault_rifle", 1.1, 0.9, 3000, 0.12, 85, 0.15, 0.75, 2000},
    {"sniper", 2.2, 1.2, 2600, 0.16, 55, 0.30, 1.70, 1500},
    {"shotgun", 1.6, 0.6, 1900, 0.24, 65, 0.26, 1.20, 1400},
};

// Stacks four layers: crack, body and boom start together at zero, and the tail follows 20 ms
// later. The total length must exceed 0.02 s, because the tail's length is what remains after that
// delay.
Buffer Shot(RandomStream& rng, const GunShape& g) {
    Buffer b = Silence(g.seconds);
    MixInto(b, NoiseBurst(rng, 0.012, 0.0, 0.006, 2500, 0), 0, static_cast<float>(g.crack));
    // The burst runs for twice its T60, 0.2 s for the pistol and 0.48 s for the shotgun, leaving
    // the decay room to die away before the burst ends.
    MixInto(b, NoiseBurst(rng, g.bodyT60 * 2.0, 0.0005, g.bodyT60, 80, g.bodyHz), 0, 1.0f);
    // The pitch starts at 2.5 times the boom's frequency and drops to it: 300 to 120 Hz for the
    // pistol, 137.5 to 55 Hz for the sniper.
    Buffer boom = Thump(g.boomHz * 2.5, g.boomHz, 0.015, g.boomT60, g.boomT60 * 1.5);
    MixInto(b, boom, 0, 0.9f);
    // The echo off buildings: a delayed, darker, long noise decay.
    Buffer tail = NoiseBurst(rng, g.seconds - 0.02, 0.03, g.tailT60, 120, g.tailHz);
    // Delay plus tail fills the buffer exactly: for the pistol, 0.02 s and 0.88 s make 0.9 s.
    MixInto(b, tail, Frames(0.02), 0.22f);
    // Applied to the sum, so the layers are bent together and read as one bang. The factor 1.6
    // sets how hard the mix is driven, hence its tone; the final level is still set by
    // SoundBank::Finish.
    for (float& x : b) x = Saturate(x * 1.6f);
    return b;
}

}  // namespace

void Footsteps(std::vector<SoundAsset>& out) {
    struct Surface {
        const char* name;
        Buffer (*make)(RandomStream&, double);
    };
    const Surface surfaces[] = {{"asphalt", StepAsphalt}, {"grass", StepGrass}, {"metal", StepMetal}};
    for (const Surface& s : surfaces) {
        for (int take = 1; take <= 4; ++take) {
            std::string name = "footsteps/" + std::string(s.name) + "_" + std::to_string(take);
            // Each take has a stream seeded from its own name, so adding a take or a surface does
            // not shift the random draws of the others. The same pattern is used by the recipes
            // below.
            RandomStream rng(SeedOf(name));
            double var = rng.Range(0.9f, 1.1f);
            out.push_back(Mono(name, "footsteps/" + std::string(s.name), "footstep", s.make(rng, var)));
        }
    }
}

void Guns(std::vector<SoundAsset>& out) {
    for (const GunShape& g : kGuns) {
        std::string name = "guns/" + std::string(g.name);
        RandomStream rng(SeedOf(name));
        // A gun has a single shot, so the name doubles as its group.
        out.push_back(Mono(name, name, "gun", Shot(rng, g)));
    }
    {
        // Magazine out, a slide of the new one, it seats, the slide racks forward.
        RandomStream rng(SeedOf("guns/reload"));
        // The offsets are a timeline in seconds: release click at 0.02, slide from 0.12 to 0.30,
        // seating at 0.55, slide from 0.82 to 0.94, last click at 0.95. That click lasts 0.12 s
        // and ends at 1.07, so 1.2 s leaves room; moving an event later means checking this
        // length.
        Buffer b = Silence(1.2);
        MixInto(b, Click(rng, 1800, 0.05, 0.12), Frames(0.02), 0.8f);
        MixInto(b, Slide(rng, 0.18, 2400), Frames(0.12), 0.35f);
        MixInto(b, Click(rng, 1300, 0.07, 0.15), Frames(0.55), 1.0f);
        // Shares its offset with the click above to give the seating magazine some weight; the two
        // have to move together.
        MixInto(b, Thump(300, 160, 0.01, 0.04, 0.08), Frames(0.55), 0.4f);
        MixInto(b, Slide(rng, 0.12, 3000), Frames(0.82), 0.4f);
        MixInto(b, Click(rng, 2200, 0.05, 0.12), Frames(0.95), 1.0f);
        out.push_back(Mono("guns/reload", "guns/reload", "mechanism", b));
    }
    {
        // Bolt back, bolt home.
        RandomStream rng(SeedOf("guns/bolt"));
        // The first slide ends at 0.22 s, the second runs from 0.30 to 0.44, and the closing click
        // follows at 0.45 and ends by 0.60. The pause between the slides is what separates back
        // from home.
        Buffer b = Silence(0.7);
        MixInto(b, Click(rng, 1500, 0.06, 0.12), Frames(0.01), 0.9f);
        MixInto(b, Slide(rng, 0.16, 2000), Frames(0.06), 0.45f);
        MixInto(b, Slide(rng, 0.14, 2300), Frames(0.3), 0.45f);
        MixInto(b, Click(rng, 1250, 0.08, 0.15), Frames(0.45), 1.0f);
        out.push_back(Mono("guns/bolt", "guns/bolt", "mechanism", b));
    }
    for (int take = 1; take <= 3; ++take) {
        // A brass case bouncing on the pavement: bright partials, hits closer and softer.
        std::string name = "guns/casing_" + std::to_string(take);
        RandomStream rng(SeedOf(name));
        // Drawn once per take, so the four hits share a pitch and sound like the same case.
        double f = rng.Range(3800.0f, 4600.0f);
        Buffer b = Silence(0.7);
        double t = 0.01, gap = rng.Range(0.11f, 0.15f), amp = 1.0;
        // With a first gap of 0.13 s, the hits fall at about 0.01, 0.14, 0.22 and 0.27 s with
        // levels 1, 0.55, 0.30 and 0.17. Even the longest gap, 0.15 s, puts the last hit near 0.31
        // s, so its 0.3 s ring fits in the 0.7 s buffer.
        for (int hit = 0; hit < 4; ++hit) {
            Buffer ring = Modal({{f, 0.22, 1.0}, {f * 2.32, 0.15, 0.6}, {f * 1.41, 0.18, 0.4}, {f * 3.1, 0.08, 0.3}},
                                0.3, rng);
            MixInto(b, ring, Frames(t), static_cast<float>(amp));
            t += gap;
            gap *= 0.62;
            amp *= 0.55;
        }
        out.push_back(Mono(name, "guns/casing", "mechanism", b));
    }
}

void Melee(std::vector<SoundAsset>& out) {
    for (int take = 1; take <= 2; ++take) {
        // Air torn by a fist: noise through a band that sweeps up and back down.
        std::string name = "melee/whoosh_" + std::to_string(take);
        RandomStream rng(SeedOf(name));
        double len = rng.Range(0.26f, 0.34f), peakHz = rng.Range(1200.0f, 1700.0f);
        Buffer b = Silence(len);
        Biquad bp;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = static_cast<double>(i) / b.size();
            double bell = std::sin(kPi * t);
            // Retuned at every sample. With peakHz at 1500 the band is centred on 350 Hz at the
            // start, 925 Hz a quarter of the way in and 1500 Hz in the middle, then comes back
            // down. The same squared bell shapes the level in the next line, so the whoosh is
            // loudest where it is highest.
            bp.Set(Biquad::Shape::BandPass, 350 + (peakHz - 350) * bell * bell, 1.2);
            b[i] = static_cast<float>(bp.Process(Noise(rng)) * bell * bell);
        }
        out.push_back(Mono(name, "melee/whoosh", "whoosh", b));
    }
    for (int take = 1; take <= 3; ++take) {
        // A punch landing: body thump, a slap of skin and cloth, a touch of grit.
        std::string name = "melee/hit_" + std::to_string(take);
        RandomStream rng(SeedOf(name));
        double var = rng.Range(0.85f, 1.15f);
        // var is wider than for footsteps, 0.85 to 1.15, so the thump starts anywhere from 153 to
        // 207 Hz and the three takes are easier to tell apart.
        Buffer b = Thump(180 * var, 55 * var, 0.025, 0.14, 0.35);
        MixInto(b, NoiseBurst(rng, 0.08, 0.0005, 0.035, 200, 3500 * var), 0, 0.9f);
        MixInto(b, NoiseBurst(rng, 0.03, 0.0, 0.012, 2000, 8000), 0, 0.35f);
        // Saturating after the mix squashes thump and slap together into one dense blow.
        for (float& x : b) x = Saturate(x * 1.8f);
        out.push_back(Mono(name, "melee/hit", "punch", b));
    }
}

void Impacts(std::vector<SoundAsset>& out) {
    for (int take = 1; take <= 3; ++take) {
        std::string name = "impacts/concrete_" + std::to_string(take);
        RandomStream rng(SeedOf(name));
        // This burst is also the buffer the rest is mixed into, and its 0.35 s covers the chips:
        // the latest starts by 0.3 s and lasts 0.012 s.
        Buffer b = NoiseBurst(rng, 0.35, 0.0, 0.06, 300, 6000);
        MixInto(b, Thump(400, 150, 0.01, 0.04, 0.08), 0, 0.4f);
        // Chips and dust falling.
        for (int k = 0; k < 14; ++k)
            MixInto(b, NoiseBurst(rng, 0.012, 0.0, 0.005, 2000, 9000), Frames(rng.Range(0.03f, 0.3f)),
                    rng.Range(0.05f, 0.25f));
        out.push_back(Mono(name, "impacts/concrete", "impact", b));
    }
    for (int take = 1; take <= 2; ++take) {
        std::string name = "impacts/metal_" + std::to_string(take);
        RandomStream rng(SeedOf(name));
        double f = rng.Range(900.0f, 1300.0f);
        Buffer b = Modal({{f, 0.5, 1.0}, {f * 2.41, 0.35, 0.7}, {f * 3.93, 0.22, 0.5}, {f * 5.37, 0.15, 0.3}}, 0.7, rng);
        // Halves the ring before the strike is added, so the 0.8 burst stands out at the front and
        // the partials are heard after it.
        Scale(b, 0.5f);
        MixInto(b, NoiseBurst(rng, 0.03, 0.0, 0.01, 1500, 0), 0, 0.8f);
        out.push_back(Mono(name, "impacts/metal", "impact", b));
    }
    {
        std::string name = "impacts/glass";
        RandomStream rng(SeedOf(name));
        Buffer b = NoiseBurst(rng, 0.04, 0.0, 0.015, 2500, 0);
        // Shards: many short high rings spread over half a second.
        for (int k = 0; k < 22; ++k) {
            double f = rng.Range(2500.0f, 9000.0f);
            Buffer shard = Modal({{f, 0.06, 1.0}, {f * 1.57, 0.04, 0.5}}, 0.1, rng);
            // Multiplying two random factors crowds the shards towards the impact: offsets can
            // reach 0.5 s but average about 0.15 s, so the shower is dense at first and then thins
            // out.
            MixInto(b, shard, Frames(rng.Range(0.0f, 0.5f) * rng.Range(0.2f, 1.0f)), rng.Range(0.1f, 0.4f));
        }
        out.push_back(Mono(name, name, "impact", b));
    }
    {
        std::string name = "impacts/body";
        RandomStream rng(SeedOf(name));
        Buffer b = Thump(150, 60, 0.02, 0.1, 0.25);
        // The band stops at 1800 Hz, far below the concrete and metal strikes, which keeps this
        // hit dull.
        MixInto(b, NoiseBurst(rng, 0.1, 0.0, 0.04, 100, 1800), 0, 0.9f);
        out.push_back(Mono(name, name, "impact", b));
    }
    {
        std::string name = "impacts/dirt";
        RandomStream rng(SeedOf(name));
        Buffer b = NoiseBurst(rng, 0.3, 0.0, 0.08, 150, 2500);
        MixInto(b, Thump(200, 80, 0.015, 0.06, 0.12), 0, 0.5f);
        out.push_back(Mono(name, name, "impact", b));
    }
}

void Interface(std::vector<SoundAsset>& out) {
    {
        RandomStream rng(SeedOf("ui/click"));
        Buffer b = Modal({{2200, 0.03, 1.0}, {4400, 0.02, 0.3}}, 0.06, rng);
        MixInto(b, NoiseBurst(rng, 0.006, 0.0, 0.003, 3000, 0), 0, 0.3f);
        out.push_back(Mono("ui/click", "ui/click", "ui", b));
    }
    {
        // Two low, slightly rough tones going down.
        Buffer b = Silence(0.42);
        // No random stream here: the tones come from arithmetic alone. The step from 330 to 247 Hz
        // is close to a perfect fourth down.
        const double tones[2] = {330.0, 247.0};
        for (int k = 0; k < 2; ++k) {
            Buffer tone = Silence(0.17);
            double ph = 0;
            for (size_t i = 0; i < tone.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                ph += 2 * kPi * tones[k] / kRate;
                // Rises over 5 ms and falls over the last 30 ms, reaching half level at 0.0025 s
                // and again at 0.155 s. The 0.17 must equal the tone's length above, or the tone
                // would end with a click or fall silent early.
                double env = std::min(1.0, t / 0.005) * std::min(1.0, (0.17 - t) / 0.03);
                // The added third and fifth harmonics, 990 and 1650 Hz on the first tone, supply
                // the roughness; a bare sine would sound soft.
                tone[i] = static_cast<float>((std::sin(ph) + 0.3 * std::sin(3 * ph) + 0.15 * std::sin(5 * ph)) * env);
            }
            // The tones start at 0.02 and 0.22 s, leaving 30 ms of silence between them, and the
            // second ends at 0.39 s, inside the 0.42 s buffer.
            MixInto(b, tone, Frames(0.02 + 0.2 * k));
        }
        out.push_back(Mono("ui/error", "ui/error", "ui", b));
    }
    {
        // A rising major triad of soft bells.
        RandomStream rng(SeedOf("ui/success"));
        Buffer b = Silence(0.9);
        const double notes[3] = {523.25, 659.25, 783.99};
        for (int k = 0; k < 3; ++k) {
            Buffer bell = Modal({{notes[k], 0.6, 1.0}, {notes[k] * 2, 0.35, 0.35}, {notes[k] * 3, 0.2, 0.12}}, 0.7, rng);
            // Bells start 0.09 s apart but last 0.7 s, so they overlap into a chord. The third
            // runs from 0.19 to 0.89 s and just fits the 0.9 s buffer.
            MixInto(b, bell, Frames(0.01 + 0.09 * k), 0.8f);
        }
        out.push_back(Mono("ui/success", "ui/success", "ui", b));
    }
}

void Objectives(std::vector<SoundAsset>& out) {
    // Bell partials (a struck bar): the fundamental, its octave and two inharmonic overtones.
    auto bell = [](RandomStream& rng, double hz, double len) {
        // Higher partials get shorter decays, so the strike is bright and the note settles on its
        // fundamental. The bell lasts a tenth longer than its longest decay: 1.32 s for the 1.2 s
        // used below.
        return Modal({{hz, len, 1.0}, {hz * 2.0, len * 0.6, 0.45}, {hz * 2.76, len * 0.4, 0.25}, {hz * 5.4, len * 0.2, 0.1}},
                     len * 1.1, rng);
    };
    struct Chime {
        const char* name;
        std::vector<double> notes;  // Hz
        double gap;                 // s between notes
    };
    const Chime chimes[] = {
        {"objectives/new", {659.25, 987.77}, 0.14},               // E5 then B5: "look here"
        {"objectives/reached", {523.25, 659.25, 783.99}, 0.11},   // C E G
        {"objectives/checkpoint", {523.25, 659.25, 783.99, 1046.5}, 0.12},
        {"objectives/failed", {440.0, 349.23}, 0.22},             // A then F, falling
    };
    for (const Chime& c : chimes) {
        RandomStream rng(SeedOf(c.name));
        // Length grows with the number of notes. For "objectives/new" it is 0.05 + 0.28 + 1.4 =
        // 1.73 s, while the second bell starts at 0.15 s and ends at 1.47 s. The 1.4 must stay
        // above the bell's 1.32 s to leave that room.
        Buffer b = Silence(0.05 + c.gap * c.notes.size() + 1.4);
        for (size_t k = 0; k < c.notes.size(); ++k)
            MixInto(b, bell(rng, c.notes[k], 1.2), Frames(0.01 + c.gap * k), 0.7f);
        out.push_back(Mono(c.name, c.name, "chime", b));
    }
}

void Giant(std::vector<SoundAsset>& out) {
    for (int take = 1; take <= 2; ++take) {
        // A huge foot meeting the street: a sub-bass drop, ground rumble and debris.
        std::string name = "giant/footstep_" + std::to_string(take);
        RandomStream rng(SeedOf(name));
        double var = rng.Range(0.92f, 1.08f);
        // The narrow var keeps the foot huge: the drop settles between about 29 and 35 Hz.
        Buffer b = Thump(90 * var, 32 * var, 0.05, 0.7, 1.6);
        MixInto(b, NoiseBurst(rng, 1.5, 0.01, 0.6, 20, 220), 0, 0.8f);
        MixInto(b, NoiseBurst(rng, 0.15, 0.0, 0.06, 200, 2500), 0, 0.4f);
        // Debris starts between 0.05 and 0.9 s, while the 1.5 s rumble is still sounding, and at
        // 0.03 to 0.12 it stays far below it.
        for (int k = 0; k < 18; ++k)
            MixInto(b, NoiseBurst(rng, 0.015, 0.0, 0.006, 1500, 7000), Frames(rng.Range(0.05f, 0.9f)),
                    rng.Range(0.03f, 0.12f));
        // Bending the waveform adds overtones to the deep drop, which helps it to be heard on
        // speakers that cannot reproduce 32 Hz.
        for (float& x : b) x = Saturate(x * 1.3f);
        out.push_back(Mono(name, "giant/footstep", "giant", b));
    }
}

}  // namespace tools::recipes
