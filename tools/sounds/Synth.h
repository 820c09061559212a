#pragma once
// Building blocks for the synthesised sounds: buffers of float samples (nominal -1..1) at 44.1 kHz,
// noise from a seeded stream, modal resonators, pitch-dropping thumps, fades, loop closing and
// levels. Everything is plain arithmetic on the given seed, so a sound repeats bit for bit.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/RandomStream.h"

namespace tools::synth {

constexpr int kRate = 44100;  // Hz
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

int Frames(double seconds);
Buffer Silence(double seconds);
// A seed from a name (FNV-1a), so every sound owns its own repeatable stream.
uint32_t SeedOf(std::string_view name);
// White noise in -1..1.
inline float Noise(engine::RandomStream& rng) { return rng.Value() * 2.0f - 1.0f; }

// dst[offset + i] += src[i] * gain, growing dst when src runs past its end.
void MixInto(Buffer& dst, const Buffer& src, int offset, float gain = 1.0f);
void Scale(Buffer& b, float gain);

// Exponential decay to 1/1000 (-60 dB) after t60 seconds.
inline double Decay(double t, double t60) { return t60 <= 0 ? 0.0 : std::exp(-6.907755 * t / t60); }

// A struck object: decaying sine partials (Hz, -60 dB time in s, relative amplitude).
struct Partial {
    double hz;
    double t60;
    double amp;
};
Buffer Modal(const std::vector<Partial>& partials, double seconds, engine::RandomStream& rng);

// A sine whose pitch falls exponentially from hz0 to hz1 with time constant sweep (s), its level
// decaying with t60; the body of kicks, punches and footfalls.
Buffer Thump(double hz0, double hz1, double sweep, double t60, double seconds);

// Filtered noise with a linear attack and an exponential decay (t60); lowHz/highHz of 0 leave
// that side open.
Buffer NoiseBurst(engine::RandomStream& rng, double seconds, double attack, double t60, double lowHz, double highHz);

// Raised-cosine fades over the first / last seconds; FadeOut ends on exactly zero.
void FadeIn(Buffer& b, double seconds, int channels = 1);
void FadeOut(Buffer& b, double seconds, int channels = 1);
// Drops any silent tail (below -80 dBFS of the peak) beyond keep seconds of the last sound.
void TrimTail(Buffer& b, double keep);

// Makes the first frames of a rendered buffer continue its last ones: the buffer must hold
// loopFrames + crossFrames frames (interleaved channels); the overhang is cross-faded into the
// head, leaving exactly loopFrames that wrap without a step.
void CloseLoop(Buffer& b, int channels, int loopFrames, int crossFrames);

// Peak (absolute) and RMS over all samples.
float Peak(const Buffer& b);
float Rms(const Buffer& b);
// RMS of the loudest 50 ms window (10 ms steps): a rough measure of how loud a sound is heard.
float Loudness(const Buffer& b, int channels);
inline double ToDb(double lin) { return lin > 1e-12 ? 20.0 * std::log10(lin) : -240.0; }
inline double FromDb(double db) { return std::pow(10.0, db / 20.0); }

// Soft saturation that keeps small signals linear.
inline float Saturate(float x) { return static_cast<float>(std::tanh(x)); }

}  // namespace tools::synth
