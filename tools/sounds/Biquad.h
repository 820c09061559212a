#pragma once
// A second-order filter section (the usual audio cookbook shapes), run in double precision so a
// sweep with many coefficient changes stays stable and repeatable.
namespace tools {

class Biquad {
public:
    enum class Shape { LowPass, HighPass, BandPass };

    Biquad() = default;
    Biquad(Shape shape, double hz, double q = 0.7071) { Set(shape, hz, q); }

    // New coefficients; the state is kept so a filter can be swept while it runs. hz is clamped
    // to 10 Hz .. just under half the sample rate.
    void Set(Shape shape, double hz, double q = 0.7071);
    float Process(float x);
    void Reset() { z1_ = z2_ = 0.0; }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
};

}  // namespace tools
