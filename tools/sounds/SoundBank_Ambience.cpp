// Beds and engines: the pitch-shiftable engine loops, the city ambience loop with its random
// one-shots, and the indoor room tone. Loops are built so their last frame runs straight on into
// their first: periodic parts use whole cycles of the loop length, noisy parts are rendered past
// the end and folded back with CloseLoop.
#include <cmath>
#include <string>

#include "tools/sounds/Biquad.h"
#include "tools/sounds/SoundRecipes.h"
#include "tools/sounds/Synth.h"

namespace tools::recipes {
namespace {
using namespace synth;
using engine::RandomStream;

// An engine at a fixed speed: harmonics of the firing frequency (whole cycles per loop, so the
// loop closes by construction) plus combustion noise pulsing at the same rate. Played faster or
// slower by the audio source's pitch, it stays an engine.
Buffer EngineLoop(RandomStream& rng, double f0, double seconds, double brightness, double noiseLevel, double roarHz) {
    int n = Frames(seconds);
    Buffer b(static_cast<size_t>(n), 0.0f);
    // Half orders give the lumpy, uneven character of a real engine.
    for (int k = 1; k * f0 * 0.5 < 6000; ++k) {
        double hz = f0 * 0.5 * k;
        bool firing = k % 2 == 0;
        double amp = (firing ? 1.0 : 0.35) / std::pow(static_cast<double>(k), brightness);
        if (k == 4 || k == 6) amp *= 1.6;  // the exhaust's resonance
        double phase = rng.Value() * 2 * kPi;
        double w = 2 * kPi * hz / kRate;
        for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] += static_cast<float>(amp * std::sin(phase + w * i));
    }
    // Combustion noise, rendered past the end and folded back so it wraps too.
    int cross = Frames(0.1);
    Buffer noise(static_cast<size_t>(n + cross), 0.0f);
    Biquad lp(Biquad::Shape::LowPass, roarHz, 0.8), hp(Biquad::Shape::HighPass, 40);
    for (size_t i = 0; i < noise.size(); ++i) {
        double pulse = std::pow(std::fabs(std::sin(kPi * f0 * static_cast<double>(i) / kRate)), 4.0);
        noise[i] = static_cast<float>(hp.Process(lp.Process(Noise(rng))) * (0.4 + pulse));
    }
    CloseLoop(noise, 1, n, cross);
    float hp0 = Peak(b);
    if (hp0 > 0) Scale(b, 1.0f / hp0);
    MixInto(b, noise, 0, static_cast<float>(noiseLevel));
    return b;
}

SoundAsset Asset(std::string name, std::string category, int channels, bool loop, Buffer samples) {
    SoundAsset s;
    s.Group = name;
    s.Name = std::move(name);
    s.Category = std::move(category);
    s.Channels = channels;
    s.Loop = loop;
    s.Samples = std::move(samples);
    return s;
}

// A bird's chirp: a short sine sweep with a quick rise and fall.
Buffer Chirp(double hz0, double hz1, double seconds) {
    Buffer b = Silence(seconds);
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / b.size();
        ph += 2 * kPi * (hz0 + (hz1 - hz0) * t) / kRate;
        b[i] = static_cast<float>(std::sin(ph) * std::sin(kPi * t));
    }
    return b;
}

}  // namespace

void Engines(std::vector<SoundAsset>& out) {
    {
        RandomStream rng(SeedOf("vehicles/engine_loop"));
        out.push_back(Asset("vehicles/engine_loop", "engine", 1, true, EngineLoop(rng, 50.0, 1.0, 0.85, 0.35, 1400)));
    }
    {
        // Heard from the pavement: lower, duller, with tyre roar.
        RandomStream rng(SeedOf("vehicles/traffic_engine"));
        out.push_back(Asset("vehicles/traffic_engine", "engine", 1, true, EngineLoop(rng, 36.0, 2.0, 1.3, 0.8, 650)));
    }
}

void Ambience(std::vector<SoundAsset>& out) {
    {
        // The city bed: low rumble, traffic washing in and out, distant cars passing across,
        // and birds. Stereo, so the street feels wide.
        RandomStream rng(SeedOf("ambience/city_loop"));
        const double seconds = 16.0;
        int n = Frames(seconds), cross = Frames(1.0), total = n + cross;
        Buffer left(static_cast<size_t>(total), 0.0f), right(static_cast<size_t>(total), 0.0f);
        Biquad rumbleL(Biquad::Shape::LowPass, 180), rumbleR(Biquad::Shape::LowPass, 180);
        Biquad washL(Biquad::Shape::BandPass, 600, 0.7), washR(Biquad::Shape::BandPass, 650, 0.7);
        for (int i = 0; i < total; ++i) {
            double t = static_cast<double>(i) / kRate;
            float common = Noise(rng);
            float l = 0.6f * common + 0.4f * Noise(rng), r = 0.6f * common + 0.4f * Noise(rng);
            double swell = 0.55 + 0.25 * std::sin(2 * kPi * t / 7.3) + 0.2 * std::sin(2 * kPi * t / 3.1 + 1.0);
            left[static_cast<size_t>(i)] = rumbleL.Process(l) * 2.0f + washL.Process(l) * static_cast<float>(swell * 0.5);
            right[static_cast<size_t>(i)] = rumbleR.Process(r) * 2.0f + washR.Process(r) * static_cast<float>((1.1 - swell) * 0.5);
        }
        // Cars passing across the stereo field.
        for (int car = 0; car < 3; ++car) {
            double start = rng.Range(0.5f, 12.0f), len = rng.Range(3.0f, 4.5f);
            bool toRight = rng.Value() > 0.5f;
            Buffer pass = NoiseBurst(rng, len, 0.0, 100.0, 150, 900);
            for (size_t i = 0; i < pass.size(); ++i) {
                double t = static_cast<double>(i) / pass.size();
                double env = std::pow(std::sin(kPi * t), 2.0);
                double pan = toRight ? t : 1.0 - t;
                size_t at = static_cast<size_t>(Frames(start)) + i;
                if (at >= left.size()) break;
                left[at] += static_cast<float>(pass[i] * env * std::cos(0.5 * kPi * pan) * 0.5);
                right[at] += static_cast<float>(pass[i] * env * std::sin(0.5 * kPi * pan) * 0.5);
            }
        }
        for (int group = 0; group < 4; ++group) {
            double at = rng.Range(0.3f, 14.5f), pan = rng.Value();
            int chirps = rng.Range(2, 5);
            for (int c = 0; c < chirps; ++c) {
                double f = rng.Range(3000.0f, 4500.0f);
                Buffer ch = Chirp(f, f * rng.Range(1.1f, 1.4f), rng.Range(0.05f, 0.09f));
                int off = Frames(at + c * rng.Range(0.1f, 0.16f));
                Buffer l = ch, r = ch;
                MixInto(left, l, off, static_cast<float>(0.05 * (1 - pan)));
                MixInto(right, r, off, static_cast<float>(0.05 * pan));
            }
        }
        left.resize(static_cast<size_t>(total));
        right.resize(static_cast<size_t>(total));
        Buffer st(static_cast<size_t>(total) * 2);
        for (int i = 0; i < total; ++i) {
            st[static_cast<size_t>(2 * i)] = left[static_cast<size_t>(i)];
            st[static_cast<size_t>(2 * i + 1)] = right[static_cast<size_t>(i)];
        }
        CloseLoop(st, 2, n, cross);
        out.push_back(Asset("ambience/city_loop", "ambience", 2, true, st));
    }
    {
        // Indoors: ventilation hum on whole cycles plus soft air noise folded into a loop.
        RandomStream rng(SeedOf("ambience/indoor_bed"));
        const double seconds = 10.0;
        int n = Frames(seconds), cross = Frames(0.5);
        Buffer air(static_cast<size_t>(n + cross), 0.0f);
        Biquad lp(Biquad::Shape::LowPass, 700), hp(Biquad::Shape::HighPass, 60);
        for (float& x : air) x = hp.Process(lp.Process(Noise(rng)));
        CloseLoop(air, 1, n, cross);
        Buffer b(static_cast<size_t>(n), 0.0f);
        const double hum[][2] = {{50, 0.25}, {100, 0.5}, {150, 0.18}, {200, 0.12}, {300, 0.05}};
        for (auto& h : hum)
            for (int i = 0; i < n; ++i)
                b[static_cast<size_t>(i)] += static_cast<float>(h[1] * 0.2 * std::sin(2 * kPi * h[0] * i / kRate));
        MixInto(b, air, 0, 1.0f);
        out.push_back(Asset("ambience/indoor_bed", "ambience", 1, true, b));
    }
    // Random city one-shots, played now and then over the bed.
    {
        RandomStream rng(SeedOf("ambience/oneshot_horn"));
        Buffer b = Silence(0.9);
        Biquad lp(Biquad::Shape::LowPass, 2200);
        double p1 = 0, p2 = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            p1 += 2 * kPi * 415 / kRate;
            p2 += 2 * kPi * 523 / kRate;
            double env = (t < 0.02 ? t / 0.02 : 1.0) * (t < 0.25 || (t > 0.35 && t < 0.8) ? 1.0 : 0.0);
            double sq = std::tanh(3 * std::sin(p1)) + std::tanh(3 * std::sin(p2));
            b[i] = lp.Process(static_cast<float>(sq * env * 0.5));
        }
        Biquad smooth(Biquad::Shape::LowPass, 1200);
        for (float& x : b) x = smooth.Process(x);
        out.push_back(Asset("ambience/oneshot_horn", "ambient_oneshot", 1, false, b));
    }
    {
        // A siren far away: the wail sweeping, softened by distance.
        Buffer b = Silence(4.0);
        Biquad lp(Biquad::Shape::LowPass, 2000);
        double ph = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            double hz = 950 + 350 * std::sin(2 * kPi * t / 1.6);
            ph += 2 * kPi * hz / kRate;
            double env = std::sin(kPi * t / 4.0);
            b[i] = lp.Process(static_cast<float>((std::sin(ph) + 0.3 * std::sin(2 * ph)) * env));
        }
        out.push_back(Asset("ambience/oneshot_siren", "ambient_oneshot", 1, false, b));
    }
    {
        RandomStream rng(SeedOf("ambience/oneshot_dog"));
        Buffer b = Silence(0.9);
        for (int bark = 0; bark < 2; ++bark) {
            Buffer one = Thump(520, 380, 0.05, 0.12, 0.16);
            Buffer rough = NoiseBurst(rng, 0.16, 0.005, 0.1, 500, 2500);
            MixInto(one, rough, 0, 0.7f);
            MixInto(b, one, Frames(0.02 + 0.38 * bark), 1.0f);
        }
        Biquad lp(Biquad::Shape::LowPass, 3000);
        for (float& x : b) x = lp.Process(x);
        out.push_back(Asset("ambience/oneshot_dog", "ambient_oneshot", 1, false, b));
    }
    {
        RandomStream rng(SeedOf("ambience/oneshot_birds"));
        Buffer b = Silence(1.4);
        for (int c = 0; c < 6; ++c) {
            double f = rng.Range(2800.0f, 4200.0f);
            MixInto(b, Chirp(f, f * rng.Range(1.15f, 1.5f), rng.Range(0.06f, 0.1f)), Frames(0.02 + c * 0.19), 0.8f);
        }
        out.push_back(Asset("ambience/oneshot_birds", "ambient_oneshot", 1, false, b));
    }
    {
        // Construction somewhere: a steel beam clang.
        RandomStream rng(SeedOf("ambience/oneshot_clang"));
        Buffer b = Modal({{310, 1.2, 1.0}, {742, 0.9, 0.6}, {1265, 0.6, 0.4}, {2010, 0.4, 0.25}}, 1.6, rng);
        MixInto(b, NoiseBurst(rng, 0.04, 0.0, 0.015, 800, 6000), 0, 0.5f);
        Biquad lp(Biquad::Shape::LowPass, 2500);
        for (float& x : b) x = lp.Process(x);
        out.push_back(Asset("ambience/oneshot_clang", "ambient_oneshot", 1, false, b));
    }
    {
        // Pigeons taking off: wing beats slowing as they climb away.
        RandomStream rng(SeedOf("ambience/oneshot_pigeons"));
        Buffer b = Silence(1.3);
        double t = 0.02, gap = 0.07;
        for (int k = 0; k < 12; ++k) {
            MixInto(b, NoiseBurst(rng, 0.05, 0.01, 0.03, 400, 3000), Frames(t), static_cast<float>(1.0 - k * 0.07));
            t += gap;
            gap *= 1.06;
        }
        out.push_back(Asset("ambience/oneshot_pigeons", "ambient_oneshot", 1, false, b));
    }
}

}  // namespace tools::recipes
