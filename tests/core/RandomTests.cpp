// The seeded generator: repeatability, range ends, and the shapes of the geometric draws.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/RandomStream.h"

using engine::Random;
using engine::RandomStream;
using engine::Vector2;
using engine::Vector3;

namespace {

// Inverse of an odd number modulo 2^32 (Newton iteration: each step doubles the correct bits).
uint32_t InverseMod32(uint32_t a) {
    uint32_t inv = a;
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;
    return inv;
}

// A state whose next NextUInt() is exactly `bits`. The output of xoshiro128** depends only on
// s[1]: bits = rotl(s[1] * 5, 7) * 9, so s[1] = rotr(bits * 9^-1, 7) * 5^-1.
RandomStream::State StateProducing(uint32_t bits) {
    uint32_t x = bits * InverseMod32(9);
    uint32_t y = (x >> 7) | (x << 25);
    RandomStream::State s;
    s.s[0] = 0x12345678u;
    s.s[1] = y * InverseMod32(5);
    s.s[2] = 0x9abcdef0u;
    s.s[3] = 0x0badf00du;
    return s;
}

std::vector<float> Draw(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(Random::Value());
    return v;
}

TEST(RandomRepeatability, SameSeedSameSequence) {
    Random::InitState(42);
    std::vector<float> a = Draw(200);
    Random::InitState(42);
    std::vector<float> b = Draw(200);
    EXPECT_EQ(a, b);
    Random::InitState(43);
    EXPECT_NE(Draw(200), a);

    // The engine-wide generator is the same algorithm a tool's own stream runs.
    RandomStream stream(42);
    Random::InitState(42);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(stream.Range(-5, 5), Random::Range(-5, 5));
        EXPECT_EQ(stream.Range(0.0f, 10.0f), Random::Range(0.0f, 10.0f));
        EXPECT_EQ(stream.onUnitSphere(), Random::onUnitSphere());
    }
}

TEST(RandomRepeatability, SavedStateRepeatsTheRunFromThatPoint) {
    Random::InitState(7);
    Draw(13);
    Random::State saved = Random::GetState();
    std::vector<float> first = Draw(100);
    Vector3 firstSphere = Random::insideUnitSphere();
    Random::SetState(saved);
    EXPECT_EQ(Draw(100), first);
    EXPECT_EQ(Random::insideUnitSphere(), firstSphere);

    // Streams are independent of each other and of the global generator.
    RandomStream a(99), b(99);
    a.Value();
    Random::Value();
    EXPECT_NE(a.GetState(), b.GetState());
    b.Value();
    EXPECT_EQ(a.GetState(), b.GetState());
}

TEST(RandomRepeatability, AllZeroStateIsRefused) {
    RandomStream s(5);
    s.SetState(RandomStream::State{});
    EXPECT_EQ(s.GetState(), RandomStream(0).GetState());
    // It still produces numbers (an all-zero xoshiro state would give zeros forever).
    std::set<uint32_t> seen;
    for (int i = 0; i < 10; ++i) seen.insert(s.NextUInt());
    EXPECT_GT(seen.size(), 1u);
}

TEST(RandomFloatRange, IncludesBothEnds) {
    RandomStream s;
    s.SetState(StateProducing(0u));
    EXPECT_EQ(s.Value(), 0.0f);
    s.SetState(StateProducing(0xFFFFFFFFu));
    EXPECT_EQ(s.Value(), 1.0f);

    struct Case {
        float a, b;
    };
    const Case cases[] = {{0, 1}, {-3.5f, 7.25f}, {0.1f, 0.3f}, {100, -100}, {-1e30f, 1e30f}};
    for (const auto& c : cases) {
        s.SetState(StateProducing(0u));
        EXPECT_EQ(s.Range(c.a, c.b), c.a) << c.a << ".." << c.b;
        s.SetState(StateProducing(0xFFFFFFFFu));
        EXPECT_EQ(s.Range(c.a, c.b), c.b) << c.a << ".." << c.b;
    }
}

TEST(RandomFloatRange, StaysInsideAndEqualEndsGiveThatValue) {
    Random::InitState(1234);
    for (float v : {0.0f, -2.5f, 3.75f, 1e-20f}) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(v, v), v);
    }
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        float r = Random::Range(-2.0f, 6.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 6.0f);
        float back = Random::Range(6.0f, -2.0f);  // either order
        ASSERT_GE(back, -2.0f);
        ASSERT_LE(back, 6.0f);
        sum += r;
    }
    EXPECT_NEAR(sum / n, 2.0, 0.1);  // centre of -2..6
    for (int i = 0; i < n; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomIntRange, ExcludesTheUpperEnd) {
    Random::InitState(99);
    std::vector<int> counts(5, 0);
    const int n = 50000;
    for (int i = 0; i < n; ++i) {
        int r = Random::Range(10, 15);
        ASSERT_GE(r, 10);
        ASSERT_LT(r, 15);
        ++counts[r - 10];
    }
    for (int c : counts) EXPECT_NEAR(c, n / 5, n / 50) << "uneven spread";

    struct Case {
        int a, b, expected;
    };
    const Case degenerate[] = {{3, 3, 3}, {5, 2, 5}, {-1, -1, -1}, {INT_MAX, INT_MIN, INT_MAX}};
    for (const auto& c : degenerate) EXPECT_EQ(Random::Range(c.a, c.b), c.expected);

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Random::Range(7, 8), 7);
        int wide = Random::Range(INT_MIN, INT_MAX);  // the full span must not overflow
        EXPECT_LT(wide, INT_MAX);
        int negative = Random::Range(-10, -5);
        EXPECT_GE(negative, -10);
        EXPECT_LT(negative, -5);
    }
}

TEST(RandomGeometry, SphereAndCircleDraws) {
    Random::InitState(2024);
    Vector3 onSum, inSum;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        Vector3 on = Random::onUnitSphere();
        ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
        onSum += on;
        Vector3 in = Random::insideUnitSphere();
        ASSERT_LE(in.magnitude(), 1.0f);
        inSum += in;
        Vector2 disc = Random::insideUnitCircle();
        ASSERT_LE(disc.magnitude(), 1.0f);
        engine::Quaternion q = Random::rotation();
        ASSERT_NEAR(q.Length(), 1.0f, 1e-5f);
    }
    // Centred on the origin: every direction is as likely as its opposite.
    EXPECT_LT((onSum / static_cast<float>(n)).magnitude(), 0.05f);
    EXPECT_LT((inSum / static_cast<float>(n)).magnitude(), 0.05f);

    // Uniform in the ball: half the volume lies beyond radius 0.5^(1/3) ~ 0.794.
    int outer = 0;
    for (int i = 0; i < n; ++i) outer += Random::insideUnitSphere().magnitude() > 0.7937f ? 1 : 0;
    EXPECT_NEAR(outer, n / 2, n / 20);
}

}  // namespace
