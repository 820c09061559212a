#pragma once
// A seeded pseudo-random stream (xoshiro128**, seeded through SplitMix64). Only integer
// operations, IEEE +, *, / and sqrt are used, so a seed gives the same numbers on every machine
// and compiler; the standard library's distributions are avoided because their algorithms are
// left to each implementation. The engine-wide generator (Random) is one of these; tools and
// content generators own their own so they do not disturb the game's sequence.
#include <cstdint>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class RandomStream {
public:
    // The whole generator state; save it and put it back to repeat a run from that point.
    struct State {
        uint32_t s[4] = {0, 0, 0, 0};
        friend bool operator==(const State& a, const State& b) {
            return a.s[0] == b.s[0] && a.s[1] == b.s[1] && a.s[2] == b.s[2] && a.s[3] == b.s[3];
        }
    };

    explicit RandomStream(uint32_t seed = 0) { InitState(seed); }

    void InitState(uint32_t seed) {
        uint64_t x = seed;
        for (int i = 0; i < 4; i += 2) {
            uint64_t z = SplitMix64(x);
            state_.s[i] = static_cast<uint32_t>(z);
            state_.s[i + 1] = static_cast<uint32_t>(z >> 32);
        }
    }
    const State& GetState() const { return state_; }
    // The all-zero state is the one xoshiro cannot leave; it is replaced by the seed-0 state.
    void SetState(const State& s) {
        if (s.s[0] == 0 && s.s[1] == 0 && s.s[2] == 0 && s.s[3] == 0) {
            InitState(0);
            return;
        }
        state_ = s;
    }

    // 32 uniformly random bits.
    uint32_t NextUInt() {
        uint32_t* s = state_.s;
        uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
        uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }

    // Uniform in 0..1, both ends included (2^24 evenly spaced values).
    float Value() { return static_cast<float>(NextUInt() >> 8) / 16777215.0f; }

    // Uniform between a and b, both ends included; a == b gives a. Either order works.
    float Range(float a, float b) {
        float t = Value();
        double r = static_cast<double>(a) + (static_cast<double>(b) - a) * t;
        float lo = Mathf::Min(a, b), hi = Mathf::Max(a, b);
        float f = static_cast<float>(r);
        return f < lo ? lo : (f > hi ? hi : f);
    }
    // Uniform integer in a..b-1 (b excluded); a >= b gives a. Unbiased (rejection of the
    // uneven tail), covering ranges up to the full int span.
    int Range(int a, int b) {
        if (a >= b) return a;
        uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
        uint32_t threshold = (0u - span) % span;  // 2^32 mod span
        for (;;) {
            uint32_t r = NextUInt();
            if (r >= threshold) return static_cast<int>(static_cast<int64_t>(a) + r % span);
        }
    }

    // Uniform in the ball of radius 1 (length <= 1).
    Vector3 insideUnitSphere() {
        for (;;) {
            Vector3 v(Signed(), Signed(), Signed());
            if (v.sqrMagnitude() <= 1.0f) return v;
        }
    }
    // Uniform on the sphere of radius 1: a ball sample pushed out to the surface (near-zero
    // samples are redrawn so the direction is well defined).
    Vector3 onUnitSphere() {
        for (;;) {
            Vector3 v(Signed(), Signed(), Signed());
            float sq = v.sqrMagnitude();
            if (sq > 1e-4f && sq <= 1.0f) return v / Mathf::Sqrt(sq);
        }
    }
    // Uniform in the disc of radius 1.
    Vector2 insideUnitCircle() {
        for (;;) {
            Vector2 v(Signed(), Signed());
            if (v.sqrMagnitude() <= 1.0f) return v;
        }
    }
    // Uniformly distributed rotation (a uniform point of the unit 4-sphere).
    Quaternion rotation() {
        for (;;) {
            float x = Signed(), y = Signed(), z = Signed(), w = Signed();
            float sq = x * x + y * y + z * z + w * w;
            if (sq > 1e-4f && sq <= 1.0f) {
                float inv = 1.0f / Mathf::Sqrt(sq);
                return {x * inv, y * inv, z * inv, w * inv};
            }
        }
    }

private:
    static uint32_t Rotl(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }
    static uint64_t SplitMix64(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Signed() { return Value() * 2.0f - 1.0f; }

    State state_;
};

}  // namespace engine
