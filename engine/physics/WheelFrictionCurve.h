#pragma once
// Tyre grip against slip: rises from 0 to the extremum, then falls to the asymptote and stays.
// The grip is a multiple of the wheel's load; stiffness scales the whole curve.
namespace engine {

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    // slip at peak grip (ratio)
    float extremumValue = 1.0f;   // peak grip (load multiple)
    float asymptoteSlip = 0.8f;   // slip from which grip stays at the asymptote
    float asymptoteValue = 0.5f;  // grip while sliding (load multiple)
    float stiffness = 1.0f;       // multiplier of the curve, 0.. (0 = no grip)

    // Grip (load multiple) at a slip magnitude.
    float Evaluate(float slip) const;
};

}  // namespace engine
