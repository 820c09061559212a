#pragma once
// Keys of an N-component value (3 for positions and scales, 4 for rotation quaternions) sharing
// one time line, evaluated by cubic Hermite per component. One segment search serves all
// components, which is most of what makes sampling a skeleton cheap.
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// A time placed on a time line of keys: the segment with its cubic Hermite weights, or the key
// held outside the keyed range.
struct KeySpan {
    int key = 0;  // first key of the segment, or the key held
    bool hold = true;
    float h00 = 0, h10 = 0, h01 = 0, h11 = 0;
};

template <int N>
class KeyTrack {
public:
    std::vector<float> times;        // s, strictly increasing
    std::vector<float> values;       // N per key
    std::vector<float> inTangents;   // N per key, value per s
    std::vector<float> outTangents;  // N per key
    // Set when the clip is finished: these times are the clip's shared time line, so one
    // Locate serves this track and every other track on it.
    bool onClipTimeline = false;

    // Evenly spaced keys (what the tools bake) find their segment by division instead of a
    // search; call after the times change.
    void Prepare() {
        step_ = 0.0f;
        const int n = keyCount();
        if (n < 3) return;
        float step = (times[n - 1] - times[0]) / static_cast<float>(n - 1);
        if (!(step > 0.0f)) return;
        for (int k = 1; k < n; ++k)
            if (std::abs(times[k] - (times[0] + step * static_cast<float>(k))) > 1e-4f * step) return;
        step_ = step;
        invStep_ = 1.0f / step;
    }

    bool empty() const { return times.empty(); }
    int keyCount() const { return static_cast<int>(times.size()); }

    // Where a time falls on this track's time line. It depends on the times alone, so one
    // answer serves every track whose times are the same (a baked clip's bones share one).
    using Span = KeySpan;
    Span Locate(float t) const {
        Span sp;
        const int n = keyCount();
        if (n <= 1 || t <= times[0]) return sp;
        if (t >= times[n - 1]) {
            sp.key = n - 1;
            return sp;
        }
        int k;
        if (step_ > 0.0f) {
            k = Clamp(static_cast<int>((t - times[0]) * invStep_), 0, n - 2);
            // Rounding can land one segment off; the keys themselves decide.
            if (t >= times[k + 1] && k < n - 2) ++k;
            else if (t < times[k] && k > 0) --k;
        } else {
            k = static_cast<int>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
        }
        const float dt = times[k + 1] - times[k];
        const float s = (t - times[k]) / dt;
        const float s2 = s * s, s3 = s2 * s;
        sp.key = k;
        sp.hold = false;
        sp.h00 = 2 * s3 - 3 * s2 + 1;
        sp.h10 = (s3 - 2 * s2 + s) * dt;
        sp.h01 = -2 * s3 + 3 * s2;
        sp.h11 = (s3 - s2) * dt;
        return sp;
    }
    // Writes N floats for a span this track's time line gave (or an identical one's).
    void EvaluateAt(const Span& sp, float* out) const {
        if (sp.hold) {
            for (int c = 0; c < N; ++c) out[c] = values[sp.key * N + c];
            return;
        }
        const float* p0 = &values[sp.key * N];
        const float* p1 = &values[(sp.key + 1) * N];
        const float* m0 = &outTangents[sp.key * N];
        const float* m1 = &inTangents[(sp.key + 1) * N];
        // Computed into a local first: out may alias nothing, but the compiler cannot know that.
        float r[N];
        for (int c = 0; c < N; ++c) r[c] = sp.h00 * p0[c] + sp.h10 * m0[c] + sp.h01 * p1[c] + sp.h11 * m1[c];
        for (int c = 0; c < N; ++c) out[c] = r[c];
    }
    // Writes N floats. Outside the keyed range the end key holds.
    void Evaluate(float t, float* out) const {
        if (empty()) return;
        EvaluateAt(Locate(t), out);
    }

    // Tangents equal to the segment slopes: Hermite then reproduces straight lines between keys.
    void SetLinearTangents() {
        const int n = keyCount();
        inTangents.assign(values.size(), 0.0f);
        outTangents.assign(values.size(), 0.0f);
        for (int k = 0; k + 1 < n; ++k) {
            float dt = times[k + 1] - times[k];
            for (int c = 0; c < N; ++c) {
                float slope = (values[(k + 1) * N + c] - values[k * N + c]) / dt;
                outTangents[k * N + c] = slope;
                inTangents[(k + 1) * N + c] = slope;
            }
        }
    }
    // Catmull-Rom style: the slope through both neighbours, flat at the two ends.
    void SetSmoothTangents() {
        const int n = keyCount();
        inTangents.assign(values.size(), 0.0f);
        outTangents.assign(values.size(), 0.0f);
        for (int k = 1; k + 1 < n; ++k) {
            float dt = times[k + 1] - times[k - 1];
            for (int c = 0; c < N; ++c) {
                float slope = (values[(k + 1) * N + c] - values[(k - 1) * N + c]) / dt;
                inTangents[k * N + c] = slope;
                outTangents[k * N + c] = slope;
            }
        }
    }

private:
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    float step_ = 0.0f;  // s between keys when evenly spaced, else 0
    float invStep_ = 0.0f;
};

}  // namespace engine
