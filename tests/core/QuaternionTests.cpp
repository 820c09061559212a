// Rotations in the left-handed, Y-up, Z-forward frame. Expected values are hand-derived from the
// frame's conventions (positive yaw turns +Z to +X, positive pitch looks down, positive roll
// turns +X to +Y; Euler applies Z, then X, then Y).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MathTestSupport.h"
#include "engine/core/Quaternion.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

const float kHalf = std::sqrt(0.5f);

struct RotateCase {
    Vector3 euler, in, expected;
};

TEST(QuaternionEuler, AxisConventionsAndApplicationOrder) {
    const RotateCase cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // positive yaw: +Z toward +X
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // positive pitch looks down
        {{90, 0, 0}, Vector3::up(), Vector3::forward()},
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},  // positive roll: +X toward +Y
        {{0, 0, 90}, Vector3::up(), Vector3::left()},
        {{0, 45, 0}, Vector3::forward(), Vector3(kHalf, 0, kHalf)},
        {{0, 0, 0}, Vector3(1, 2, 3), Vector3(1, 2, 3)},
        // Order: Z first, then X, then Y.
        {{90, 90, 0}, Vector3::right(), Vector3::back()},  // X leaves right alone, Y turns it back
        {{0, 90, 90}, Vector3::right(), Vector3::up()},    // Z lifts right to up, Y keeps up (Y first: back)
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},  // Z: up, then X: forward (X first: up)
        {{90, 90, 90}, Vector3::right(), Vector3::right()},   // Z: up, X: forward, Y: right
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z);
        EXPECT_TRUE(mathtest::Near(q * c.in, c.expected, 1e-5f))
            << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
        EXPECT_TRUE(mathtest::Near(Quaternion::Euler(c.euler) * c.in, c.expected, 1e-5f));
    }
}

TEST(QuaternionEuler, ComposeAppliesRightOperandFirst) {
    Quaternion yaw = Quaternion::Euler(0, 90, 0), roll = Quaternion::Euler(0, 0, 90);
    // (yaw * roll) rolls first: right -> up, then the yaw keeps up.
    EXPECT_TRUE(mathtest::Near((yaw * roll) * Vector3::right(), Vector3::up(), 1e-5f));
    // (roll * yaw) yaws first: right -> back, which the roll leaves alone.
    EXPECT_TRUE(mathtest::Near((roll * yaw) * Vector3::right(), Vector3::back(), 1e-5f));
    EXPECT_EQ(yaw * roll, Quaternion::Euler(0, 90, 90));

    Quaternion a = Quaternion::Euler(12, 34, 56), b = Quaternion::Euler(-70, 8, 190);
    Vector3 v(0.3f, -2, 5);
    EXPECT_TRUE(mathtest::Near((a * b) * v, a * (b * v), 1e-4f));
    Quaternion c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
}

struct EulerAnglesCase {
    Vector3 in, expected;
    float tol;  // degrees
};

TEST(QuaternionEuler, EulerAnglesInvertsEulerWithEachComponentIn0To360) {
    const EulerAnglesCase cases[] = {
        {{10, 20, 30}, {10, 20, 30}, 1e-3f},
        {{0, 0, 0}, {0, 0, 0}, 1e-3f},
        {{-10, 0, 0}, {350, 0, 0}, 1e-3f},
        {{0, -90, 0}, {0, 270, 0}, 1e-3f},
        {{0, 0, -45}, {0, 0, 315}, 1e-3f},
        {{0, 450, 0}, {0, 90, 0}, 1e-3f},
        {{30, -120, 200}, {30, 240, 200}, 1e-3f},
        {{-45, 180, -180}, {315, 180, 180}, 1e-3f},
        // Pitch beyond 90 comes back from the -90..90 branch with yaw and roll turned a half turn.
        {{100, 0, 0}, {80, 180, 180}, 1e-3f},
        {{0, 0, 180}, {0, 0, 180}, 1e-3f},
        // Close to the poles yaw and roll are still told apart.
        {{89.9f, 45, 10}, {89.9f, 45, 10}, 0.02f},
        {{-89.9f, 200, 300}, {270.1f, 200, 300}, 0.02f},
        // At the poles yaw and roll turn about the same axis: the whole turn is reported as yaw.
        // Looking down (x = 90) only y - z matters; looking up (x = -90) only y + z.
        {{90, 30, 0}, {90, 30, 0}, 1e-3f},
        {{90, 0, 30}, {90, 330, 0}, 1e-3f},
        {{90, 30, 30}, {90, 0, 0}, 1e-3f},
        {{270, 10, 20}, {270, 30, 0}, 1e-3f},
        {{-90, 10, 20}, {270, 30, 0}, 1e-3f},
        // A hair off the pole the float input cannot separate yaw from roll either.
        {{89.9999f, 37, 11}, {90, 26, 0}, 0.01f},
        {{-89.9999f, 37, 11}, {270, 48, 0}, 0.01f},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.in);
        Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_TRUE(mathtest::SameAngle(e[i], c.expected[i], c.tol))
                << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") axis " << i << " gave "
                << e[i] << " expected " << c.expected[i];
        }
        // Whatever the branch, the angles rebuild the same rotation.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), q), 0.01f)
            << c.in.x << " " << c.in.y << " " << c.in.z;
    }
}

TEST(QuaternionEuler, RoundTripOverAGridStaysIn0To360) {
    for (float x = -180; x <= 180; x += 22.5f)
        for (float y = -360; y <= 360; y += 45)
            for (float z = -180; z <= 180; z += 30) {
                Quaternion q = Quaternion::Euler(x, y, z);
                Vector3 e = q.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(e[i], 0.0f);
                    ASSERT_LT(e[i], 360.0f);
                }
                ASSERT_LT(Quaternion::Angle(Quaternion::Euler(e), q), 0.01f) << x << " " << y << " " << z;
            }
}

TEST(QuaternionAngleAxis, RotatesByDegreesAboutNormalisedAxis) {
    struct Case {
        float angle;
        Vector3 axis, in, expected;
    };
    const Case cases[] = {
        {90, Vector3::up(), Vector3::forward(), Vector3::right()},
        {90, Vector3(0, 2, 0), Vector3::forward(), Vector3::right()},  // axis length does not matter
        {180, Vector3::right(), Vector3::up(), Vector3::down()},
        {45, Vector3::up(), Vector3::forward(), Vector3(kHalf, 0, kHalf)},
        {-90, Vector3::forward(), Vector3::right(), Vector3::down()},
        {120, Vector3(1, 1, 1), Vector3::right(), Vector3::up()},   // a third of a turn about the diagonal
        {90, Vector3::zero(), Vector3(1, 2, 3), Vector3(1, 2, 3)},  // no axis: no rotation
        {360, Vector3::up(), Vector3(1, 2, 3), Vector3(1, 2, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(mathtest::Near(Quaternion::AngleAxis(c.angle, c.axis) * c.in, c.expected, 1e-5f))
            << c.angle << " about " << c.axis.x << "," << c.axis.y << "," << c.axis.z;
    }
    EXPECT_EQ(Quaternion::AngleAxis(360, Vector3::up()),
              Quaternion::identity());  // -identity is the same rotation
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0));

    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(70, Vector3(0, 0, -3)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_EQ(axis, Vector3::back());
}

TEST(QuaternionLookRotation, ForwardMapsToDirectionAndUpStaysUp) {
    struct Case {
        Vector3 forward, up;
        Quaternion expected;
    };
    const Case cases[] = {
        {Vector3::forward(), Vector3::up(), Quaternion::identity()},
        {Vector3::right(), Vector3::up(), Quaternion::Euler(0, 90, 0)},
        {Vector3::back(), Vector3::up(), Quaternion::Euler(0, 180, 0)},
        {Vector3::left(), Vector3::up(), Quaternion::Euler(0, 270, 0)},
        {Vector3(1, 0, 1), Vector3::up(), Quaternion::Euler(0, 45, 0)},
        {Vector3(0, 0, 5), Vector3(0, 3, 0), Quaternion::identity()},    // lengths do not matter
        {Vector3::forward(), Vector3(0, 1, 1), Quaternion::identity()},  // up as close as it can be
        {Vector3::forward(), Vector3::right(), Quaternion::Euler(0, 0, -90)},
        {Vector3::down(), Vector3::forward(), Quaternion::Euler(90, 0, 0)},
        {Vector3(0, -1, 1), Vector3::up(), Quaternion::Euler(45, 0, 0)},
        {Vector3(-1, 1, 0), Vector3::up(), Quaternion::Euler(-45, 270, 0)},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_EQ(q, c.expected) << c.forward.x << "," << c.forward.y << "," << c.forward.z;
        EXPECT_TRUE(mathtest::Near(q * Vector3::forward(), c.forward.normalized(), 1e-5f));
        EXPECT_NEAR(q.Length(), 1.0f, 1e-5f);
    }
}

TEST(QuaternionLookRotation, DegenerateInputsGiveFiniteRotations) {
    // A zero direction has nothing to look at.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero(), Vector3::right()), Quaternion::identity());

    struct Case {
        Vector3 forward, up;
    };
    const Case parallel[] = {
        {Vector3::up(), Vector3::up()},        {Vector3::down(), Vector3::up()},
        {Vector3(0, 5, 0), Vector3(0, -2, 0)}, {Vector3::right(), Vector3::right()},
        {Vector3::forward(), Vector3::zero()},
    };
    for (const auto& c : parallel) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        ASSERT_TRUE(q.IsFinite());
        EXPECT_NEAR(q.Length(), 1.0f, 1e-5f);
        // Still looks the right way; only the roll is a free choice.
        EXPECT_TRUE(mathtest::Near(q * Vector3::forward(), c.forward.normalized(), 1e-5f));
    }
    // Straight down with world up is the plain 90 degree pitch.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::down(), Vector3::up()), Quaternion::Euler(90, 0, 0));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::up(), Vector3::up()), Quaternion::Euler(-90, 0, 0));
}

TEST(QuaternionFromToRotation, SmallestRotationBetweenDirections) {
    struct Case {
        Vector3 from, to;
        Quaternion expected;
    };
    const Case cases[] = {
        {Vector3::forward(), Vector3::right(), Quaternion::Euler(0, 90, 0)},
        {Vector3::up(), Vector3::forward(), Quaternion::Euler(90, 0, 0)},
        {Vector3::right(), Vector3::up(), Quaternion::Euler(0, 0, 90)},
        {Vector3(0, 0, 3), Vector3(2, 0, 2), Quaternion::Euler(0, 45, 0)},
        {Vector3::forward(), Vector3(0, 0, 9), Quaternion::identity()},
        {Vector3::zero(), Vector3::right(), Quaternion::identity()},
        {Vector3::right(), Vector3::zero(), Quaternion::identity()},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_EQ(q, c.expected) << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << ","
                                 << c.to.y << "," << c.to.z;
    }
    // General directions: lands on the target and turns by exactly the angle between them.
    const Vector3 pairs[][2] = {{Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
                                {Vector3(0.1f, -1, 0), Vector3(3, 3, -3)}};
    for (const auto& p : pairs) {
        Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        EXPECT_TRUE(mathtest::Near(q * p[0].normalized(), p[1].normalized(), 1e-5f));
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(p[0], p[1]), 1e-3f);
    }
}

TEST(QuaternionFromToRotation, OppositeDirectionsTurnHalfWayAboutAPerpendicular) {
    const Vector3 froms[] = {Vector3::forward(), Vector3::up(), Vector3::right(), Vector3(1, 1, 0),
                             Vector3(-2, 3, 5)};
    for (const Vector3& from : froms) {
        Quaternion q = Quaternion::FromToRotation(from, -from * 2.0f);
        ASSERT_TRUE(q.IsFinite());
        EXPECT_NEAR(q.Length(), 1.0f, 1e-5f);
        EXPECT_TRUE(mathtest::Near(q * from.normalized(), -from.normalized(), 1e-5f));
        float angle;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, 180.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(axis, from.normalized()), 0.0f, 1e-5f);
    }
}

TEST(QuaternionInterpolation, SlerpFollowsTheArc) {
    struct Case {
        Quaternion a, b;
        float t;
        Quaternion expected;
    };
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    const Quaternion negYaw90{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
    const Case cases[] = {
        {Quaternion::identity(), yaw90, 0.5f, Quaternion::Euler(0, 45, 0)},
        {Quaternion::identity(), yaw90, 0.25f, Quaternion::Euler(0, 22.5f, 0)},
        {Quaternion::identity(), yaw90, 2.0f, yaw90},  // clamped
        {Quaternion::identity(), yaw90, -1.0f, Quaternion::identity()},
        {Quaternion::identity(), negYaw90, 0.5f, Quaternion::Euler(0, 45, 0)},  // the shorter arc
        {Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f, Quaternion::identity()},
        {Quaternion::Euler(0, 0, 0), Quaternion::Euler(60, 0, 0), 0.5f, Quaternion::Euler(30, 0, 0)},
        {yaw90, yaw90, 0.3f, yaw90},
    };
    for (const auto& c : cases) {
        Quaternion s = Quaternion::Slerp(c.a, c.b, c.t);
        EXPECT_EQ(s, c.expected) << "t " << c.t;
        EXPECT_NEAR(s.Length(), 1.0f, 1e-5f);
    }
    EXPECT_EQ(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, 2.0f), Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, -0.5f), Quaternion::Euler(0, -45, 0));
}

TEST(QuaternionInterpolation, LerpIsNormalisedAndTakesTheShorterArc) {
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    const Quaternion negYaw90{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        Quaternion l = Quaternion::Lerp(Quaternion::identity(), yaw90, t);
        EXPECT_NEAR(l.Length(), 1.0f, 1e-6f) << t;
        // It stays on the yaw arc and moves monotonically along it.
        EXPECT_TRUE(mathtest::Near(l * Vector3::up(), Vector3::up(), 1e-5f));
        float yaw = Quaternion::Angle(Quaternion::identity(), l);
        EXPECT_GE(yaw, 90.0f * t - 6.0f);
        EXPECT_LE(yaw, 90.0f * t + 6.0f);
    }
    // Midpoint of a symmetric pair coincides with the spherical midpoint.
    EXPECT_EQ(Quaternion::Lerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(Quaternion::Lerp(Quaternion::identity(), negYaw90, 0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(Quaternion::Lerp(Quaternion::identity(), yaw90, 3.0f), yaw90);
    // Even from non-unit inputs the result is unit length.
    EXPECT_NEAR(Quaternion::Lerp(Quaternion(0, 0, 0, 2), Quaternion(0, 3, 0, 3), 0.4f).Length(), 1.0f, 1e-6f);
}

TEST(QuaternionAngle, DegreesBetweenRotations) {
    struct Case {
        Quaternion a, b;
        float expected;
    };
    const Quaternion id = Quaternion::identity();
    const Case cases[] = {
        {id, Quaternion::Euler(0, 90, 0), 90},
        {Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 20},
        {id, Quaternion(0, 0, 0, -1), 0},  // -identity is no rotation
        {id, Quaternion::Euler(0, 180, 0), 180},
        {id, Quaternion::Euler(0, 270, 0), 90},  // the other way round is shorter
        {Quaternion::Euler(90, 0, 0), Quaternion::Euler(0, 90, 0), 120},
        {id, Quaternion::Euler(0, 0, 0.01f), 0.01f},  // small angles survive
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.expected, 1e-3f);
        EXPECT_NEAR(Quaternion::Angle(c.b, c.a), c.expected, 1e-3f);
    }
}

TEST(QuaternionAngle, RotateTowardsStepsByAtMostTheGivenDegrees) {
    const Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity(), target, 30), Quaternion::Euler(0, 30, 0));
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity(), target, 100), target);
    EXPECT_EQ(Quaternion::RotateTowards(target, target, 5), target);
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 20, 0), 10),
              Quaternion::Euler(0, 0, 0));
}

TEST(QuaternionAlgebra, InverseUndoesTheRotation) {
    const Quaternion qs[] = {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-80, 170, 5),
                             Quaternion::identity()};
    const Vector3 v(1, -2, 3.5f);
    for (const Quaternion& q : qs) {
        EXPECT_EQ(q * q.Inverse(), Quaternion::identity());
        EXPECT_EQ(Quaternion::Inverse(q) * q, Quaternion::identity());
        EXPECT_TRUE(mathtest::Near(q.Inverse() * (q * v), v, 1e-5f));
    }
    EXPECT_TRUE(
        mathtest::Near(Quaternion::Euler(0, 90, 0).Inverse() * Vector3::right(), Vector3::forward(), 1e-6f));
}

TEST(QuaternionAlgebra, EqualityMeansSameRotation) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));  // q and -q rotate the same
    EXPECT_TRUE(q == q * Quaternion::Euler(0, 0.01f, 0));  // well inside the tolerance
    EXPECT_FALSE(q == q * Quaternion::Euler(0, 1.0f, 0));
    EXPECT_TRUE(q != Quaternion::identity());
}

TEST(QuaternionAlgebra, NormalizedRepairsOrResets) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Quaternion in, expected;
    };
    const Case cases[] = {
        {Quaternion(0, 0, 0, 2), Quaternion::identity()},
        {Quaternion(0, 2, 0, 2), Quaternion::Euler(0, 90, 0)},
        {Quaternion(0, 0, 0, 0), Quaternion::identity()},  // no rotation in it at all
        {Quaternion(nan, 0, 0, 1), Quaternion::identity()},
        {Quaternion(std::numeric_limits<float>::infinity(), 0, 0, 1), Quaternion::identity()},
    };
    for (const auto& c : cases) {
        Quaternion n = c.in.Normalized();
        EXPECT_TRUE(n.IsFinite());
        EXPECT_NEAR(n.Length(), 1.0f, 1e-6f);
        EXPECT_EQ(n, c.expected);
        Quaternion inPlace = c.in;
        inPlace.Normalize();
        EXPECT_EQ(inPlace, c.expected);
    }
    EXPECT_EQ(Quaternion(), Quaternion::identity());  // default is no rotation
}

}  // namespace
