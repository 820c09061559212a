/*
 * Fills, reshapes and measures plain sample buffers that the caller owns. The generators start
 * from Silence, write one mono signal into it and return it; the other functions edit a buffer in
 * place or read a level from it. Lengths given in seconds go through Frames, so equal durations
 * give equal sample counts. No state outlives a call except the caller's random stream, which
 * Modal and NoiseBurst advance, so the order of calls on one stream changes the result.
 */
#include "tools/sounds/Synth.h"

#include <algorithm>
#include <cmath>

#include "tools/sounds/Biquad.h"

namespace tools::synth {

// Rounds to the nearest frame, so 0.0005 s (22.05 frames) gives 22; negative times give 0, which
// keeps the cast to size_t in Silence valid.
int Frames(double seconds) { return std::max(0, static_cast<int>(std::lround(seconds * kRate))); }

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(Frames(seconds)), 0.0f); }

uint32_t SeedOf(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast stops a negative char from sign-extending and flipping the upper 24 bits, so
        // the hash does not depend on whether char is signed.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

void MixInto(Buffer& dst, const Buffer& src, int offset, float gain) {
    // A negative offset moves the whole of src to the start; its head is not cut off.
    if (offset < 0) offset = 0;
    size_t need = static_cast<size_t>(offset) + src.size();
    if (dst.size() < need) dst.resize(need, 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[static_cast<size_t>(offset) + i] += src[i] * gain;
}

void Scale(Buffer& b, float gain) {
    for (float& x : b) x *= gain;
}

Buffer Modal(const std::vector<Partial>& partials, double seconds, engine::RandomStream& rng) {
    Buffer out = Silence(seconds);
    for (const Partial& p : partials) {
        // Partials from 19845 Hz up are left out before the phase is drawn, so a skipped one also
        // shifts the random phases of those after it.
        if (p.hz >= kRate * 0.45) continue;
        double phase = rng.Value() * 2.0 * kPi;
        double w = 2.0 * kPi * p.hz / kRate;
        // Per-sample factor: multiplied t60 * kRate times it gives exp(-6.907755), or 1/1000.
        double k = std::exp(-6.907755 / (p.t60 * kRate));
        double amp = p.amp;
        // A rotating phasor instead of sin() per sample: cheap and exact enough for these lengths.
        double c = std::cos(w), s = std::sin(w);
        double re = std::cos(phase), im = std::sin(phase);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] += static_cast<float>(amp * im);
            // The new real part waits in nre because the next line still needs the old re.
            double nre = re * c - im * s;
            im = re * s + im * c;
            re = nre;
            amp *= k;
            // Amplitudes must be positive, as a negative one would stop here after one sample.
            // Starting from 1, the cut comes after about two t60.
            if (amp < 1e-6) break;
        }
    }
    return out;
}

Buffer Thump(double hz0, double hz1, double sweep, double t60, double seconds) {
    Buffer out = Silence(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = hz1 + (hz0 - hz1) * std::exp(-t / sweep);
        // Summing the phase keeps the wave continuous while the pitch moves. With 160 to 48 Hz and
        // a sweep of 0.03, the pitch is about 89 Hz after 0.03 s.
        phase += 2.0 * kPi * hz / kRate;
        out[i] = static_cast<float>(std::sin(phase) * Decay(t, t60));
    }
    return out;
}

Buffer NoiseBurst(engine::RandomStream& rng, double seconds, double attack, double t60, double lowHz, double highHz) {
    Buffer out = Silence(seconds);
    Biquad hp(Biquad::Shape::HighPass, lowHz > 0 ? lowHz : 10.0);
    Biquad lp(Biquad::Shape::LowPass, highHz > 0 ? highHz : kRate * 0.49);
    Biquad lp2(Biquad::Shape::LowPass, highHz > 0 ? highHz : kRate * 0.49);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The decay is timed from the end of the attack, so the envelope peaks at 1 there.
        double env = (attack > 0 && t < attack) ? t / attack : Decay(t - attack, t60);
        float x = Noise(rng);
        if (lowHz > 0) x = hp.Process(x);
        // Two low-passes in series give a steeper cut than one.
        if (highHz > 0) x = lp2.Process(lp.Process(x));
        out[i] = static_cast<float>(x * env);
    }
    return out;
}

void FadeIn(Buffer& b, double seconds, int channels) {
    size_t frames = b.size() / static_cast<size_t>(channels);
    size_t n = std::min(frames, static_cast<size_t>(Frames(seconds)));
    for (size_t f = 0; f < n; ++f) {
        float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(f) / n));
        for (int c = 0; c < channels; ++c) b[f * channels + c] *= g;
    }
}

void FadeOut(Buffer& b, double seconds, int channels) {
    size_t frames = b.size() / static_cast<size_t>(channels);
    size_t n = std::min(frames, static_cast<size_t>(Frames(seconds)));
    // Also covers an empty buffer, where frames - 1 below would wrap around.
    if (n == 0) return;
    size_t start = frames - n;
    for (size_t f = 0; f < n; ++f) {
        double t = static_cast<double>(f + 1) / n;  // reaches 1 on the last frame
        float g = static_cast<float>(0.5 + 0.5 * std::cos(kPi * t));
        for (int c = 0; c < channels; ++c) b[(start + f) * channels + c] *= g;
    }
    for (int c = 0; c < channels; ++c) b[(frames - 1) * channels + c] = 0.0f;
}

void TrimTail(Buffer& b, double keep) {
    float threshold = Peak(b) * 1e-4f;
    size_t last = 0;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::fabs(b[i]) > threshold) last = i;
    // An all-zero buffer leaves last at 0, so at most the keep length remains; the minimum stops
    // the buffer from growing.
    size_t want = std::min(b.size(), last + static_cast<size_t>(Frames(keep)));
    b.resize(want);
}

void CloseLoop(Buffer& b, int channels, int loopFrames, int crossFrames) {
    size_t loopSamples = static_cast<size_t>(loopFrames) * channels;
    size_t cross = static_cast<size_t>(crossFrames);
    // A short buffer is padded with silence, so the head then blends with zeros.
    if (b.size() < loopSamples + cross * channels) b.resize(loopSamples + cross * channels, 0.0f);
    for (size_t f = 0; f < cross; ++f) {
        // Equal-power blend: the head starts as the overhang (which continues the end) and turns
        // into the head's own signal.
        double t = (static_cast<double>(f) + 0.5) / cross;
        // The squares of the two gains sum to 1, which holds the power steady for unrelated
        // signals.
        float gHead = static_cast<float>(std::sin(0.5 * kPi * t));
        float gTail = static_cast<float>(std::cos(0.5 * kPi * t));
        for (int c = 0; c < channels; ++c) {
            size_t i = f * channels + c;
            b[i] = b[i] * gHead + b[loopSamples + i] * gTail;
        }
    }
    b.resize(loopSamples);
}

float Peak(const Buffer& b) {
    float p = 0.0f;
    for (float x : b) p = std::max(p, std::fabs(x));
    return p;
}

float Rms(const Buffer& b) {
    if (b.empty()) return 0.0f;
    double s = 0.0;
    for (float x : b) s += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(s / b.size()));
}

float Loudness(const Buffer& b, int channels) {
    // Both are whole frames times channels, so each window starts on a frame boundary.
    size_t window = static_cast<size_t>(Frames(0.05)) * channels, hop = static_cast<size_t>(Frames(0.01)) * channels;
    if (b.size() <= window) return Rms(b);
    double best = 0.0;
    // Only full windows count: in 5000 mono samples the last starts at 2646 and ends at 4851,
    // leaving 149 unmeasured.
    for (size_t start = 0; start + window <= b.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i) sum += static_cast<double>(b[i]) * b[i];
        best = std::max(best, sum / window);
    }
    return static_cast<float>(std::sqrt(best));
}

}  // namespace tools::synth
