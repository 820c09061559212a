/*
 * Filters a signal one sample at a time: Set derives the coefficients from a cutoff and q, and
 * Process applies them while carrying two state values between calls.
 */
#include "tools/sounds/Biquad.h"

#include <algorithm>
#include <cmath>

#include "tools/sounds/Synth.h"

namespace tools {

void Biquad::Set(Shape shape, double hz, double q) {
    constexpr double kPi = 3.14159265358979323846;
    hz = std::clamp(hz, 10.0, synth::kRate * 0.49);
    // Keeps the division by 2q below finite.
    q = std::max(q, 0.05);
    double w = 2.0 * kPi * hz / synth::kRate;
    double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (shape) {
        case Shape::LowPass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Shape::HighPass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case Shape::BandPass:  // 0 dB at the centre
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    // Dividing by a0 here spares Process a division per sample.
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0 * cw / a0;
    a2_ = (1.0 - alpha) / a0;
}

float Biquad::Process(float x) {
    // Transposed direct form II.
    double y = b0_ * x + z1_;
    // This reads z2_ from the previous sample, so it must run before z2_ is overwritten.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

}  // namespace tools
