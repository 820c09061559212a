// Scalar helpers: every case below was worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/Mathf.h"

using engine::Mathf;

namespace {

// Angles are in degrees. The expected value is b - a brought into the range above -180 up to and
// including 180: 10 to 350 is 340, less one turn gives -20.
struct AngleCase {
    float a, b, expected;
};

TEST(MathfAngles, DeltaAngleIsShortestSignedDifferenceInHalfOpenRange) {
    const AngleCase cases[] = {
        {10, 350, -20},  // across the seam, backwards
        {350, 10, 20},   // across the seam, forwards
        {0, 180, 180},   // exactly opposite: +180, never -180
        {0, -180, 180}, {180, 0, 180}, {0, 540, 180}, {90, -270, 0},
        {0, 190, -170}, {720, 10, 10}, {-30, 30, 60}, {45, 45, 0},
    };
    for (const auto& c : cases) {
        // The tolerance is absolute, so an answer of -180 where +180 is expected misses by 360 and
        // fails; the sign at exactly half a turn is part of the rule.
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
    }
}

// Shared by two tests: t is the blend factor for LerpAngle, but the largest step in degrees for
// MoveTowardsAngle.
struct LerpAngleCase {
    float a, b, t, expected;
};

// Expected values are a plus the shortest signed difference times the clamped t. For 350 to 10
// that is 350 + 20 * 0.5 = 360, and for 0 to 270 it is 0 - 90 * 0.5 = -45.
TEST(MathfAngles, LerpAngleGoesTheShorterWayAndClampsT) {
    const LerpAngleCase cases[] = {
        {350, 10, 0.5f, 360},                        // not wrapped back into 0..360
        {10, 350, 0.5f, 0},    {0, 270, 0.5f, -45},  // 270 is 90 the other way
        {0, 90, 2.0f, 90},                           // t clamped
        {0, 90, -1.0f, 0},     {0, 180, 0.5f, 90},   // a half turn goes the positive way
        {720, 730, 0.5f, 725},                       // a keeps its winding
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " " << c.b << " " << c.t;
    }
}

// A step follows the sign of the shortest difference, so 10 towards 350 by 5 goes down to 5.
// Within reach the result is the target as given: 10, not 370.
TEST(MathfAngles, MoveTowardsAngleCrossesTheSeam) {
    const LerpAngleCase cases[] = {
        // a, target, maxDelta, expected
        {350, 10, 5, 355},
        {350, 10, 30, 10},  // within reach: lands on the target
        {10, 350, 5, 5},
        {0, 90, 10, 10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " " << c.b;
    }
}

// Repeat wraps into 0 up to but not including length, so 720 over 360 gives 0 and -10 gives 350.
// PingPong folds a period of twice the length: -10 sits at 710 of 720, which is 360 - 350 = 10.
TEST(MathfWrapping, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    const Case cases[] = {
        {370, 360, 10, 350},  // pingpong(370, 360): 720-period, 370 -> 360 - 10
        {-10, 360, 350, 10},   {720, 360, 0, 0},         {0.5f, 1, 0.5f, 0.5f},
        {1.5f, 1, 0.5f, 0.5f}, {2.25f, 1, 0.25f, 0.25f}, {3.0f, 1, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-4f) << c.t;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-4f) << c.t;
    }
}

// The t of 2 and -1 tell the two versions apart: over 0 to 10 the clamped one stops at 10 and 0,
// the other runs on to 20 and -10.
TEST(MathfInterpolation, LerpClampsAndInverseLerpInverts) {
    struct Case {
        float a, b, t, lerp, lerpUnclamped;
    };
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f, 2.5f}, {0, 10, 2, 10, 20}, {0, 10, -1, 0, -10},
        {5, -5, 0.5f, 0, 0},        {-4, 4, 1, 4, 4},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.lerpUnclamped);
    }
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 2.5f), 0.25f);
    // A descending range works too: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 20), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, -5), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);  // no span: 0, not NaN
}

TEST(MathfInterpolation, ClampAndSign) {
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(0.3f), 0.3f);
    EXPECT_EQ(Mathf::Clamp(7.0f, 2.0f, 5.0f), 5.0f);
    EXPECT_EQ(Mathf::Clamp(-7, -2, 5), -2);
    // Zero counts as positive, so multiplying by Sign never wipes out a value.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
}

TEST(MathfInterpolation, SmoothStepEasesBetweenEnds) {
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);  // 10 * (3/16 - 2/64)
    // Without the clamp, 3t² - 2t³ at t = 2 would be 12 - 16 = -4 and give -40, so t has to be
    // limited before the curve is applied.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2, 4, -1.0f), 2.0f);
}

// maxDelta is a distance and the target decides the direction: 10 towards 0 by 3 gives 7, and -2
// towards -8 by 2.5 gives -4.5.
TEST(MathfInterpolation, MoveTowardsStopsOnTarget) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {-2, -8, 2.5f, -4.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
}

TEST(MathfInterpolation, SmoothDampReachesTargetWithoutOvershootAndRespectsMaxSpeed) {
    // SmoothDamp updates velocity through its reference, so the same variable must be carried from
    // one step to the next.
    float x = 0, velocity = 0;
    const float dt = 1.0f / 60.0f;
    float previous = x;
    // 600 steps of 1/60 s make 10 s, over thirty times the 0.3 s smoothing time, so only a tiny
    // remainder may be left.
    for (int i = 0; i < 600; ++i) {
        x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, dt);
        ASSERT_GE(x, previous) << "step " << i;
        ASSERT_LE(x, 10.0f) << "step " << i;
        previous = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    // Both are reset together, or the second run would start with speed left over from the first.
    x = 0, velocity = 0;
    for (int i = 0; i < 30; ++i) {
        // This call puts maxSpeed before dt. At 2 units per second, 30 steps cover about one unit
        // at most, so the target at 100 stays far off and the limit matters throughout.
        float next = Mathf::SmoothDamp(x, 100.0f, velocity, 0.1f, 2.0f, dt);
        // The clamp limits the distance the spring sees, so each step is bounded by maxSpeed.
        ASSERT_LE(next - x, 2.0f * dt * 1.001f) << "step " << i;
        x = next;
    }
}

TEST(MathfApproximately, RelativeWithTinyAbsoluteFloor) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The 1e6 rows bracket the relative tolerance: a gap of 0.5 passes and 2 fails, so it lies
    // between 5e-7 and 2e-6 of the value.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},
        {0.0f, 0.0f, true},         {0.0f, 1e-30f, false},  // the floor is Epsilon * 8, far below 1e-30
        {1e6f, 1e6f + 0.5f, true},  {1e6f, 1e6f + 2.0f, false},
        {-1.0f, 1.0f, false},       {-3.0f, -3.0f, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(MathfRounding, ToIntConversions) {
    struct Case {
        float v;
        int round, floor, ceil;
    };
    // Adding 0.5 and flooring would turn 2.5 into 3. Negative values show that floor goes down and
    // ceil goes up, not towards zero: -2.5 gives -3 and -2.
    const Case cases[] = {
        {2.5f, 2, 2, 3},  // halves go to the even neighbour
        {3.5f, 4, 3, 4},   {-2.5f, -2, -3, -2}, {1.4f, 1, 1, 2},
        {-0.5f, 0, -1, 0}, {0.2f, 0, 0, 1},     {-7.0f, -7, -7, -7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.round) << c.v;
        EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor) << c.v;
        EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil) << c.v;
    }
}

// Casting NaN or a float outside the int range is undefined in C++, so these values must be caught
// before the cast.
TEST(MathfRounding, OutOfRangeAndNaNSaturateInsteadOfUndefinedCast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Mathf::RoundToInt(nan), 0);
    EXPECT_EQ(Mathf::FloorToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::CeilToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(Mathf::Infinity), INT_MAX);
    // This is 2^31, the first float above INT_MAX. INT_MAX itself has no exact float and rounds up
    // to this value, so a plain greater-than test against it would let this one through.
    EXPECT_EQ(Mathf::RoundToInt(2147483648.0f), INT_MAX);
}

TEST(MathfConstants, DegreeRadianFactors) {
    EXPECT_FLOAT_EQ(180.0f * Mathf::Deg2Rad, Mathf::PI);
    EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

}  // namespace
