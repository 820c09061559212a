// Vector2/3/4: hand-computed results in the left-handed, Y-up, Z-forward frame.
#include <gtest/gtest.h>

#include <limits>

#include "MathTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// The opposites are compared with the negated directions, so a flipped axis shows up on both sides
// of a pair. The last line pins that a default-built vector is all zeros, which the SmoothDamp
// test below relies on for its starting velocity.
TEST(Vector3Basics, NamedDirectionsFollowTheWorldFrame) {
    EXPECT_EQ(Vector3::up(), Vector3(0, 1, 0));
    EXPECT_EQ(Vector3::down(), -Vector3::up());
    EXPECT_EQ(Vector3::right(), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::left(), -Vector3::right());
    EXPECT_EQ(Vector3::forward(), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::back(), -Vector3::forward());
    EXPECT_EQ(Vector3::one(), Vector3(1, 1, 1));
    EXPECT_EQ(Vector3(), Vector3::zero());
}

// Vector results are compared through Vector3's own operator==, which tolerates tiny differences
// (see the equality test below), while scalars go through EXPECT_FLOAT_EQ, which allows 4 ULPs.
TEST(Vector3Basics, Arithmetic) {
    Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vector3(2, -2.5f, 3));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    // The compound operators run in a chain on a copy, so a is untouched: (1, 2, 3) becomes (5,
    // -3, 9), then (4, -4, 8), then (8, -8, 16).
    Vector3 c = a;
    c += b;
    c -= Vector3(1, 1, 1);
    c *= 2.0f;
    EXPECT_EQ(c, Vector3(8, -8, 16));
    EXPECT_FLOAT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)), 32.0f);
    // 4 + 9 + 36 = 49 gives a whole root of 7, and the Distance line below has the same (2, 3, 6)
    // as its difference.
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).magnitude(), 7.0f);
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).sqrMagnitude(), 49.0f);
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(3, 4, 7)), 7.0f);
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, -6)), Vector3(4, 10, -18));
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 4, -4)), Vector3(1, 4, -4));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 4, -4)), Vector3(2, 5, -3));
}

// Handedness changes how the result is pictured, not the arithmetic: (1, 2, 3) x (4, 5, 6) = (2*6
// - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Swapping the operands flips the sign, and parallel
// vectors give zero.
TEST(Vector3Basics, CrossIsTheOrdinaryFormulaInALeftHandedFrame) {
    struct Case {
        Vector3 a, b, expected;
    };
    const Case cases[] = {
        {Vector3::right(), Vector3::up(), Vector3::forward()},
        {Vector3::up(), Vector3::forward(), Vector3::right()},
        {Vector3::forward(), Vector3::right(), Vector3::up()},
        {Vector3::up(), Vector3::right(), Vector3::back()},
        {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(-3, 6, -3)},
        {Vector3(2, 0, 0), Vector3(5, 0, 0), Vector3::zero()},
    };
    for (const auto& c : cases) EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected);
}

// The limit applies to the squared length of the whole difference, not to each axis. In the last
// row one axis alone would add only 3.6e-11 and pass, but three together exceed 1e-10.
TEST(Vector3Equality, DifferenceBelowThresholdCountsAsEqual) {
    struct Case {
        Vector3 a, b;
        bool equal;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0.9e-5f, 0, 0), true},   // squared 8.1e-11
        {Vector3(0, 0, 0), Vector3(1.1e-5f, 0, 0), false},  // squared 1.21e-10
        {Vector3(5, 5, 5), Vector3(5, 5, 5.000005f), true},
        {Vector3(5, 5, 5), Vector3(5, 5, 5.0001f), false},
        {Vector3(1, 2, 3), Vector3(1, 2, 3), true},
        {Vector3(0, 0, 0), Vector3(6e-6f, 6e-6f, 6e-6f), false},  // 1.08e-10 over three axes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.z;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

// The member that returns a copy, the one that works in place and the static one must agree on
// every row, including those too short to have a usable direction. Comparisons with NaN are false,
// so the length check has to be one that a NaN length fails.
TEST(Vector3Normalize, TinyAndInvalidVectorsBecomeZero) {
    struct Case {
        Vector3 in, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Vector3(3, 4, 0), Vector3(0.6f, 0.8f, 0)},
        {Vector3(0, 0, -10), Vector3(0, 0, -1)},
        {Vector3(1e-6f, 0, 0), Vector3::zero()},
        {Vector3(0.99e-5f, 0, 0), Vector3::zero()},   // just under the 1e-5 threshold
        {Vector3(1.01e-5f, 0, 0), Vector3(1, 0, 0)},  // just over it
        {Vector3::zero(), Vector3::zero()},
        {Vector3(nan, 1, 0), Vector3::zero()},
    };
    for (const auto& c : cases) {
        Vector3 n = c.in.normalized();
        EXPECT_EQ(n, c.expected) << c.in.x;
        // Checked component by component, so the result does not depend on how operator== treats
        // NaN.
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
        Vector3 inPlace = c.in;
        inPlace.Normalize();
        EXPECT_EQ(inPlace, c.expected);
        EXPECT_EQ(Vector3::Normalize(c.in), c.expected);
    }
}

// Length plays no part, as the row with forward times 7 shows, and a zero vector, which has no
// direction, gives 0 rather than NaN.
TEST(Vector3Angles, AngleIsUnsignedDegrees) {
    struct Case {
        Vector3 from, to;
        float expected;
    };
    // 0.001 degrees is about 1.7e-5 radians, whose cosine is short of 1 by only 1.5e-10, far less
    // than a float can hold next to 1. The 1e-4 tolerance is a tenth of the expected angle, so a
    // result of 0 would fail.
    const float small = 0.001f * engine::Mathf::Deg2Rad;
    const Case cases[] = {
        {Vector3::forward(), Vector3::right(), 90},
        {Vector3::forward(), Vector3::back(), 180},
        {Vector3::forward(), Vector3(1, 0, 1), 45},
        {Vector3::forward(), Vector3::forward() * 7.0f, 0},
        {Vector3::forward(), Vector3::zero(), 0},
        {Vector3(1, 1, 0), Vector3(-1, 0, 0), 135},
        // Small angles keep their size (an acos of the dot would round this to 0).
        {Vector3::forward(), Vector3(std::sin(small), 0, std::cos(small)), 0.001f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-4f);
}

// The sign tells whether Cross(from, to) points along the axis or against it: forward x right is
// up, so the angle is +90 about up and -90 about down. For opposite vectors the cross product is
// zero and gives no sign.
TEST(Vector3Angles, SignedAngleFollowsPositiveYaw) {
    struct Case {
        Vector3 from, to, axis;
        float expected;
    };
    const Case cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90},  // a positive yaw turns +Z to +X
        {Vector3::forward(), Vector3::left(), Vector3::up(), -90},
        {Vector3::forward(), Vector3::right(), Vector3::down(), -90},
        {Vector3::forward(), Vector3(-1, 0, -1), Vector3::up(), -135},
        {Vector3::right(), Vector3::up(), Vector3::forward(), 90},    // positive roll
        {Vector3::forward(), Vector3::down(), Vector3::right(), 90},  // positive pitch looks down
        {Vector3::forward(), Vector3::back(), Vector3::up(), 180},    // collinear counts as positive
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-4f);
}

// Lerp treats t = 2 as 1 and t = -1 as 0, so it returns an end point; the unclamped form carries
// on along the same line.
TEST(Vector3Interpolation, LerpClampsUnclampedExtrapolates) {
    Vector3 a(0, 0, 0), b(10, -20, 4);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.25f), Vector3(2.5f, -5, 1));
    EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(20, -40, 8));
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, -0.5f), Vector3(-5, 10, -2));
}

// maxDelta is a distance along the straight line, not a limit per axis: (3, 0, 4) is 5 away, so a
// step of 2.5 goes halfway. A step longer than the distance stops on the target, and starting on
// the target must not divide by a zero distance.
TEST(Vector3Interpolation, MoveTowardsStepsAndLands) {
    struct Case {
        Vector3 current, target;
        float maxDelta;
        Vector3 expected;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(10, 0, 0), 3, Vector3(3, 0, 0)},
        {Vector3(0, 0, 0), Vector3(10, 0, 0), 20, Vector3(10, 0, 0)},
        {Vector3(1, 1, 1), Vector3(1, 1, 1), 5, Vector3(1, 1, 1)},
        {Vector3(0, 0, 0), Vector3(3, 0, 4), 2.5f, Vector3(1.5f, 0, 2)},
        {Vector3(0, 0, 0), Vector3(10, 0, 0), -1, Vector3(-1, 0, 0)},  // negative backs away
    };
    for (const auto& c : cases) EXPECT_EQ(Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
}

TEST(Vector3Interpolation, SmoothDampApproachesWithoutOvershoot) {
    // The same v goes into every call, carrying the velocity from one step to the next.
    Vector3 x(0, 0, 0), v;
    const Vector3 target(3, 0, 4);
    for (int i = 0; i < 600; ++i) {
        x = Vector3::SmoothDamp(x, target, v, 0.25f, 1.0f / 60.0f);
        // The dot product measures progress along the line of travel: it starts at -25, rises
        // towards 0 and would turn positive beyond the target. The small allowance is for
        // rounding.
        ASSERT_LE(Vector3::Dot(x - target, Vector3(3, 0, 4)), 1e-4f) << "passed the target at step " << i;
    }
    EXPECT_TRUE(mathtest::Near(x, target, 1e-3f));
}

// Neither the axis nor the plane normal has to be of unit length. Projecting (3, 4, 5) on (0, -2,
// 0) gives -8 / 4 = -2 times the axis, which is (0, 4, 0), so the axis's length and sign cancel
// out. A zero axis gives zero instead of 0 / 0.
TEST(Vector3Projection, ProjectReflectClamp) {
    EXPECT_EQ(Vector3::Project(Vector3(1, 1, 0), Vector3(2, 0, 0)), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::Project(Vector3(3, 4, 5), Vector3(0, -2, 0)), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::Project(Vector3(1, 1, 0), Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 1, 0), Vector3::up()), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 0, 5)), Vector3(1, 2, 0));
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector3::Reflect(Vector3(0, 0, 2), Vector3::back()), Vector3(0, 0, -2));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3, 4, 0), 6.0f), Vector3(3, 4, 0));
}

TEST(Vector3Index, ComponentsByIndexAndBadIndexIsContained) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
    v[1] = 7.0f;
    EXPECT_EQ(v, Vector3(1, 7, 3));

    // The bad indexes below are meant to log, so the echo is off to keep them out of the test
    // output, and the capture has to exist before the first of them.
    engine::LogRouter::SetEchoToStderr(false);
    engine::LogCapture capture;
    v[3] = 99.0f;  // must not land in memory next to the vector
    EXPECT_EQ(v, Vector3(1, 7, 3));
    // Reading through a const reference selects the const operator[], which gives 0 for a bad
    // index.
    const Vector3& cv = v;
    EXPECT_EQ(cv[-1], 0.0f);
    // The echo setting is shared by the whole process, so it is put back here; a failed EXPECT
    // does not leave the test early, so this line is still reached.
    engine::LogRouter::SetEchoToStderr(true);
    EXPECT_TRUE(capture.HasDiagnosticContaining("Vector3"));
    EXPECT_TRUE(capture.HasDiagnosticContaining("index 3"));
}

// A positive angle goes from +X to +Y, matching the sign of Cross, and Perpendicular is a quarter
// turn the same way. The length and equality thresholds behave as they do for Vector3.
TEST(Vector2Basics, AnglesCrossAndHelpers) {
    EXPECT_NEAR(Vector2::Angle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);  // counter-clockwise
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(-1, 1)), 135.0f, 1e-4f);
    EXPECT_EQ(Vector2::Perpendicular(Vector2(2, 1)), Vector2(-1, 2));
    EXPECT_FLOAT_EQ(Vector2::Cross(Vector2(1, 0), Vector2(0, 1)), 1.0f);
    EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero());
    EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(0, 10), 4), Vector2(0, 4));
    EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(2, 4), 5), Vector2(2, 4));
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2(6, 8), 5), Vector2(3, 4));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up()), Vector2(1, 1));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0.9e-5f, 0));
    EXPECT_FALSE(Vector2(0, 0) == Vector2(1.1e-5f, 0));
}

// Widening fills z with 0 and narrowing drops it. The Vector4 length counts w as well: (0, 0, 3,
// 4) has length 5.
TEST(VectorConversions, BetweenDimensions) {
    EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_EQ(static_cast<Vector2>(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).xyz(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(Vector4::Dot(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)), 70.0f);
    EXPECT_EQ(Vector4(0, 0, 3, 4).normalized(), Vector4(0, 0, 0.6f, 0.8f));
}

}  // namespace
