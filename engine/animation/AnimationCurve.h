#pragma once
// A float curve: cubic Hermite between keys (linear keys are Hermite keys whose tangents are the
// segment slopes). Before the first key and after the last the end values hold.
#include <vector>

#include "engine/animation/Keyframe.h"

namespace engine {

class AnimationCurve {
public:
    std::vector<Keyframe> keys;  // sorted by time

    float Evaluate(float time) const;
    float length() const { return keys.empty() ? 0.0f : keys.back().time; }

    // Tangents from the neighbours: the segment slopes (linear) or their average (smooth, the
    // Catmull-Rom choice, flat at the ends).
    void SetLinearTangents();
    void SetSmoothTangents();

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
};

}  // namespace engine
