/*
 * Evaluates a float curve as cubic Hermite segments; the tangents are stored in the keys, so a
 * setter must run again after keys change.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>

namespace engine {

float AnimationCurve::Evaluate(float t) const {
    const size_t n = keys.size();
    if (n == 0) return 0.0f;
    if (n == 1 || t <= keys[0].time) return keys[0].value;
    if (t >= keys[n - 1].time) return keys[n - 1].value;
    // The end checks leave t inside the key range, so b exists, a precedes it, and dt is above
    // zero even where keys share a time.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes over time, so dt scales them to s: keys (0, 0) and (2, 4) with slope 2
    // give 0.5 + 2 - 0.5 = 2 at t = 1.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

void AnimationCurve::SetLinearTangents() {
    for (auto& k : keys) k.inTangent = k.outTangent = 0.0f;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        float slope = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
        keys[i].outTangent = slope;
        keys[i + 1].inTangent = slope;
    }
}

void AnimationCurve::SetSmoothTangents() {
    for (auto& k : keys) k.inTangent = k.outTangent = 0.0f;
    for (size_t i = 1; i + 1 < keys.size(); ++i) {
        // Chord across both neighbours: (0, 0), (1, 1), (3, 1) give the middle key 1/3.
        float slope = (keys[i + 1].value - keys[i - 1].value) / (keys[i + 1].time - keys[i - 1].time);
        keys[i].inTangent = keys[i].outTangent = slope;
    }
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    AnimationCurve c;
    c.keys = {{t0, v0, 0, 0}, {t1, v1, 0, 0}};
    c.SetLinearTangents();
    return c;
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) { return Linear(t0, v, t1, v); }

}  // namespace engine
