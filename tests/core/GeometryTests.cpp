// Bounds, Plane, Ray, Rect and Color: hand-computed cases.
#include <gtest/gtest.h>

#include "MathTestSupport.h"
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Plane.h"
#include "engine/core/Ray.h"
#include "engine/core/Rect.h"

using engine::Bounds;
using engine::Color;
using engine::Plane;
using engine::Ray;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

// Centre (1, 2, 3), size (2, 4, 6): spans 0..2, 0..4, 0..6.
const Bounds kBox(Vector3(1, 2, 3), Vector3(2, 4, 6));

// The constructor takes a centre and a full size, while the fields hold centre and extents, so
// extents are half the size passed in. Here (2, 4, 6) is stored as (1, 2, 3), and size, min and
// max are derived from that.
TEST(BoundsShape, CentreExtentsSizeMinMax) {
    EXPECT_EQ(kBox.extents, Vector3(1, 2, 3));
    EXPECT_EQ(kBox.size(), Vector3(2, 4, 6));
    EXPECT_EQ(kBox.min(), Vector3(0, 0, 0));
    EXPECT_EQ(kBox.max(), Vector3(2, 4, 6));
    Bounds b;
    // The centre is the midpoint of the corners, and the extents are half their difference: (4, 4,
    // 4) gives (2, 2, 2).
    b.SetMinMax(Vector3(-1, -2, -3), Vector3(3, 2, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, -1));
    EXPECT_EQ(b.extents, Vector3(2, 2, 2));
}

TEST(BoundsShape, EncapsulateGrowsExpandAddsHalfOnEachSide) {
    Bounds b = kBox;
    // Each axis grows separately. x = -1 pulls the minimum down from 0, y = 5 lifts the maximum
    // from 4, and z = 3 already lies inside and changes nothing.
    b.Encapsulate(Vector3(-1, 5, 3));
    EXPECT_EQ(b.min(), Vector3(-1, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 5, 6));
    b.Encapsulate(Vector3(1, 1, 1));  // already inside: unchanged
    EXPECT_EQ(b.max(), Vector3(2, 5, 6));
    // The added box spans 9..11, -1..1, -1..1, so the union takes its x maximum and its y and z
    // minimum but keeps y 5 and z 6 from before.
    b.Encapsulate(Bounds(Vector3(10, 0, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(11, 5, 6));

    // An empty box at the origin grown by vertices always still contains the origin.
    Bounds fromOrigin;
    // Both points have only positive coordinates, yet the minimum stays at (0, 0, 0). Code that
    // wants tight bounds has to seed the box from its first vertex instead of a default one.
    fromOrigin.Encapsulate(Vector3(1, 2, 3));
    fromOrigin.Encapsulate(Vector3(2, 1, 0.5f));
    EXPECT_EQ(fromOrigin.min(), Vector3(0, 0, 0));
    EXPECT_EQ(fromOrigin.max(), Vector3(2, 2, 3));

    Bounds e = kBox;
    e.Expand(0.15f);
    EXPECT_EQ(e.size(), Vector3(2.15f, 4.15f, 6.15f));
    EXPECT_EQ(e.min(), Vector3(-0.075f, -0.075f, -0.075f));
    EXPECT_EQ(e.center, kBox.center);
    // The amounts apply per axis to the full size, and a negative one shrinks it: z goes from 6.15
    // to 4.15 while y is untouched.
    e.Expand(Vector3(1, 0, -2));
    EXPECT_EQ(e.size(), Vector3(3.15f, 4.15f, 4.15f));
}

TEST(BoundsQueries, ContainsIntersectsClosestPoint) {
    struct ContainsCase {
        Vector3 p;
        bool inside;
    };
    const ContainsCase contains[] = {
        {{0, 0, 0}, true},  // the boundary counts
        {{1, 2, 3}, true},       {{2, 4, 6}, true},     {{2.01f, 1, 1}, false},
        {{1, -0.01f, 1}, false}, {{1, 1, 6.5f}, false},
    };
    for (const auto& c : contains)
        EXPECT_EQ(kBox.Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

    struct IntersectCase {
        Bounds other;
        bool hit;
    };
    // The box's x range ends at 2. A size 2 box centred at x = 3 starts exactly there and counts
    // as a hit; centred at 3.5 it starts at 2.5 and misses.
    const IntersectCase intersects[] = {
        {Bounds(Vector3(3, 2, 3), Vector3(2, 2, 2)), true},  // touching faces
        {Bounds(Vector3(3.5f, 2, 3), Vector3(2, 2, 2)), false},
        {Bounds(Vector3(1, 2, 3), Vector3(0.5f, 0.5f, 0.5f)), true},  // inside
        {Bounds(Vector3(1, 2, 3), Vector3(20, 20, 20)), true},        // around
        {Bounds(Vector3(1, 10, 3), Vector3(2, 2, 2)), false},
    };
    for (const auto& c : intersects) {
        EXPECT_EQ(kBox.Intersects(c.other), c.hit);
        // The test must not depend on which box is asked, which matters most for the inside and
        // around cases.
        EXPECT_EQ(c.other.Intersects(kBox), c.hit);
    }

    struct ClosestCase {
        Vector3 p, closest;
        float sqrDistance;
    };
    // The closest point is the query clamped to the box on each axis, so an inside point returns
    // itself at distance 0. For (-1, -2, 8) the offsets to (0, 0, 6) are 1, 2 and 2, giving 1 + 4
    // + 4 = 9, a squared distance.
    const ClosestCase closest[] = {
        {{5, 2, 3}, {2, 2, 3}, 9},
        {{1, 1, 1}, {1, 1, 1}, 0},
        {{-1, -2, 8}, {0, 0, 6}, 9},
        {{3, 5, 3}, {2, 4, 3}, 2},
    };
    for (const auto& c : closest) {
        EXPECT_EQ(kBox.ClosestPoint(c.p), c.closest);
        EXPECT_FLOAT_EQ(kBox.SqrDistance(c.p), c.sqrDistance);
    }
}

TEST(BoundsQueries, IntersectRayGivesEntryDistance) {
    struct Case {
        Vector3 origin, direction;
        bool hit;
        float distance;
    };
    // Distances are measured along the normalised direction. From (-1, -1, 3) along (1, 1, 0) the
    // ray meets x = 0 and y = 0 together after one unit on each axis, hence sqrt(2). From (-1, 5,
    // 3) it is already above y = 4 and still rising, so it never enters.
    const Case cases[] = {
        {{1, 2, -10}, Vector3::forward(), true, 10},
        {{-5, 2, 3}, Vector3::right(), true, 5},
        {{1, 2, -10}, Vector3::back(), false, 0},     // pointing away
        {{1, 2, 3}, Vector3::up(), true, 0},          // starts inside
        {{5, 2, -10}, Vector3::forward(), false, 0},  // parallel and outside the x slab
        {{-1, -1, 3}, Vector3(1, 1, 0), true, std::sqrt(2.0f)},
        {{-1, 5, 3}, Vector3(1, 1, 0), false, 0},
    };
    for (const auto& c : cases) {
        // The start value of -1 cannot pass for a result, so the hit from inside the box has to
        // write its 0. On a miss the value is not checked.
        float d = -1;
        EXPECT_EQ(kBox.IntersectRay(Ray(c.origin, c.direction), d), c.hit) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(kBox.IntersectRay(Ray(c.origin, c.direction)), c.hit);
        if (c.hit) {
            EXPECT_NEAR(d, c.distance, 1e-5f);
        }
    }
}

TEST(PlaneShape, ConstructionDistanceAndSide) {
    // The plane satisfies dot(normal, point) + distance = 0, so passing through y = 5 with an
    // upward normal gives distance -5. A point at y = 7 then has signed distance 7 - 5 = 2.
    Plane p(Vector3(0, 2, 0), Vector3(0, 5, 0));  // normal normalised
    EXPECT_EQ(p.normal, Vector3::up());
    EXPECT_FLOAT_EQ(p.distance, -5.0f);
    struct Case {
        Vector3 point;
        float distance;
        bool side;
        Vector3 closest;
    };
    const Case cases[] = {
        {{3, 7, 1}, 2, true, {3, 5, 1}},
        {{0, 4, 0}, -1, false, {0, 5, 0}},
        {{9, 5, -9}, 0, false, {9, 5, -9}},  // on the plane: not the positive side
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(p.GetDistanceToPoint(c.point), c.distance);
        EXPECT_EQ(p.GetSide(c.point), c.side);
        EXPECT_EQ(p.ClosestPointOnPlane(c.point), c.closest);
    }
    EXPECT_TRUE(p.SameSide(Vector3(0, 6, 0), Vector3(4, 100, 4)));
    EXPECT_FALSE(p.SameSide(Vector3(0, 6, 0), Vector3(0, 4, 0)));

    // flipped() returns a copy and leaves p alone, whereas Flip() changes p in place. Negating
    // both normal and distance keeps the same surface but reverses the sign: y = 7 now gives -7 +
    // 5 = -2.
    Plane f = p.flipped();
    EXPECT_EQ(f.normal, Vector3::down());
    EXPECT_FLOAT_EQ(f.distance, 5.0f);
    EXPECT_FLOAT_EQ(f.GetDistanceToPoint(Vector3(3, 7, 1)), -2.0f);
    p.Flip();
    EXPECT_EQ(p.normal, f.normal);

    Plane moved(Vector3::up(), 0.0f);
    moved.Translate(Vector3(0, 3, 0));
    EXPECT_FLOAT_EQ(moved.GetDistanceToPoint(Vector3(0, 3, 0)), 0.0f);
}

// The order of the points decides which way the plane faces: swapping the second and third turns
// the normal from up to down.
TEST(PlaneShape, ThreePointsFollowCrossOfEdges) {
    // Cross((0,0,1), (1,0,0)) = (0,1,0).
    Plane up(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_EQ(up.normal, Vector3::up());
    Plane down(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1));
    EXPECT_EQ(down.normal, Vector3::down());
    Plane raised(Vector3(0, 2, 0), Vector3(0, 2, 1), Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(raised.GetDistanceToPoint(Vector3(5, 3, 5)), 1.0f);
    // Collinear points: a degenerate plane that has no positive side.
    Plane line(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    // Parallel edges have a zero cross product, and normalising it must yield zero rather than
    // NaN. Every ray then counts as parallel to the plane, so the raycast fails.
    EXPECT_EQ(line.normal, Vector3::zero());
    EXPECT_FALSE(line.GetSide(Vector3(5, -3, 1)));
    float enter = 7;
    EXPECT_FALSE(line.Raycast(Ray(Vector3(0, 10, 0), Vector3::down()), enter));
}

TEST(PlaneShape, RaycastReportsDistanceAlongRay) {
    Plane ground(Vector3::up(), Vector3(0, 5, 0));
    struct Case {
        Vector3 origin, direction;
        bool hit;
        float enter;
    };
    // The distance is written on a miss too: negative when the plane lies behind the origin, 0
    // when the ray is parallel. In the last case the normalised direction climbs 1/sqrt(2) per
    // unit, so reaching y = 5 takes 5 * sqrt(2).
    const Case cases[] = {
        {{0, 10, 0}, Vector3::down(), true, 5},
        {{0, 10, 0}, Vector3::up(), false, -5},    // behind the origin
        {{0, 10, 0}, Vector3::right(), false, 0},  // parallel
        {{0, 0, 0}, Vector3(0, 1, 1), true, 5 * std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        // An arbitrary start value shows that Raycast sets the output in the miss cases as well.
        float enter = 123;
        EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-4f);
    }
}

TEST(RayShape, DirectionIsNormalised) {
    Ray r(Vector3(1, 2, 3), Vector3(0, 0, 5));
    EXPECT_EQ(r.direction(), Vector3::forward());
    EXPECT_EQ(r.GetPoint(3), Vector3(1, 2, 6));
    // (-3, 0, 4) has length 5, so GetPoint(5) moves by exactly that vector, from (1, 2, 3) to (-2,
    // 2, 7).
    r.SetDirection(Vector3(-3, 0, 4));
    EXPECT_EQ(r.direction(), Vector3(-0.6f, 0, 0.8f));
    EXPECT_EQ(r.GetPoint(5), Vector3(-2, 2, 7));
    // A zero direction stays zero instead of dividing by its length, so every distance along the
    // ray gives the origin.
    Ray none(Vector3(1, 1, 1), Vector3::zero());
    EXPECT_EQ(none.direction(), Vector3::zero());
    EXPECT_EQ(none.GetPoint(10), Vector3(1, 1, 1));
}

TEST(RectShape, EdgesCentreAndSize) {
    Rect r(10, 20, 100, 50);
    EXPECT_EQ(r.xMin(), 10);
    EXPECT_EQ(r.xMax(), 110);
    EXPECT_EQ(r.yMin(), 20);
    EXPECT_EQ(r.yMax(), 70);
    EXPECT_EQ(r.center(), Vector2(60, 45));
    EXPECT_EQ(r.size(), Vector2(100, 50));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
    Rect e = r;
    // Setting one edge resizes the rectangle: moving the left edge from 10 to 0 widens it from 100
    // to 110. SetCenter below moves it and keeps the size, so the corner lands at (-55, -40).
    e.SetXMin(0);
    EXPECT_EQ(e, Rect(0, 20, 110, 50));  // the max edge stays
    e.SetYMax(100);
    EXPECT_EQ(e, Rect(0, 20, 110, 80));
    e.SetCenter(Vector2(0, 0));
    EXPECT_EQ(e, Rect(-55, -40, 110, 80));
}

TEST(RectShape, ContainsIsHalfOpenOverlapsIsStrict) {
    Rect r(10, 20, 100, 50);
    struct Case {
        Vector2 p;
        bool inside;
    };
    // The minimum edges belong to the rectangle and the maximum edges do not, so (60, 70) is
    // outside although its x is well within range. Unlike Bounds, two rectangles sharing an edge
    // never both contain a point on it.
    const Case cases[] = {{{10, 20}, true},    {{110, 70}, false}, {{109.9f, 69.9f}, true},
                          {{9.9f, 30}, false}, {{60, 70}, false},  {{60, 45}, true}};
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;

    EXPECT_FALSE(r.Overlaps(Rect(110, 20, 10, 10)));  // shared edge only
    EXPECT_TRUE(r.Overlaps(Rect(100, 60, 50, 50)));
    EXPECT_TRUE(r.Overlaps(Rect(50, 30, 1, 1)));  // inside
    EXPECT_FALSE(r.Overlaps(Rect(0, 0, 5, 5)));

    Rect inverted(110, 70, -100, -50);  // the same area, given from the far corner
    // With a negative width no x is both at least 110 and below 10, so the plain test fails. The
    // extra true argument allows inverted rectangles.
    EXPECT_FALSE(inverted.Contains(Vector2(60, 45)));
    EXPECT_TRUE(inverted.Contains(Vector2(60, 45), true));
    EXPECT_TRUE(inverted.Overlaps(Rect(50, 30, 1, 1), true));
}

TEST(RectShape, NormalizedCoordinates) {
    Rect r(10, 20, 100, 50);
    EXPECT_EQ(Rect::NormalizedToPoint(r, Vector2(0.5f, 0.5f)), r.center());
    EXPECT_EQ(Rect::NormalizedToPoint(r, Vector2(0, 1)), Vector2(10, 70));
    EXPECT_EQ(Rect::NormalizedToPoint(r, Vector2(2, -1)), Vector2(110, 20));  // clamped
    // Each axis is the offset from the minimum over the size: (35 - 10) / 100 = 0.25 and (30 - 20)
    // / 50 = 0.2. Results are clamped to 0..1, as the next case shows.
    EXPECT_EQ(Rect::PointToNormalized(r, Vector2(35, 30)), Vector2(0.25f, 0.2f));
    EXPECT_EQ(Rect::PointToNormalized(r, Vector2(500, -500)), Vector2(1, 0));
    EXPECT_EQ(Rect::PointToNormalized(Rect(0, 0, 0, 10), Vector2(3, 5)), Vector2(0, 0.5f));  // empty axis
}

TEST(ColorValues, ConstantsBytesAndPacking) {
    EXPECT_EQ(Color::white(), Color(1, 1, 1, 1));
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color::yellow(), Color(1, 1, 0, 1));
    EXPECT_EQ(Color::gray(), Color(0.5f, 0.5f, 0.5f, 1));
    struct Case {
        Color c;
        uint32_t rgba;
    };
    // Red sits in the highest byte and alpha in the lowest. Channels are clamped to 0..1 before
    // scaling, so 2 becomes FF and -1 becomes 00 rather than spilling into neighbouring bytes.
    const Case cases[] = {
        {Color(1, 0.5f, 0, 1), 0xFF8000FFu},  // 0.5 * 255 = 127.5 rounds up
        {Color::black(), 0x000000FFu},        {Color::clear(), 0x00000000u},
        {Color(2, -1, 0.2f, 1), 0xFF0033FFu},  // clamped; 0.2 * 255 = 51
        {Color::magenta(), 0xFF00FFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(c.c.ToRGBA32(), c.rgba) << std::hex << c.rgba;
    Color fromHex = Color::FromRGBA32(0x336699CCu);
    EXPECT_EQ(fromHex, Color(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xCC / 255.0f));
    EXPECT_EQ(fromHex.ToRGBA32(), 0x336699CCu);
    EXPECT_EQ(Color::FromBytes(255, 0, 51), Color(1, 0, 0.2f, 1));
}

TEST(ColorValues, ArithmeticLerpAndGamma) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Lerp clamps t to 1, so 3 stops at white. LerpUnclamped extrapolates: t = 2 from black
    // doubles the 0.5 to 1.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
    EXPECT_EQ(Color::LerpUnclamped(Color::black(), Color(0.5f, 0.5f, 0.5f, 1), 2.0f), Color::white());
    // Addition covers alpha and does not clamp, so two opaque colours sum to alpha 2.
    // Multiplication also scales alpha, by colour or by number.
    EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color(1, 0.5f, 0.25f, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.5f, 0.25f, 0.25f, 0.5f));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // sRGB 0.5 is about 21.4% linear light; alpha is never converted.
    Color lin = Color(0.5f, 0, 1, 0.5f).linear();
    EXPECT_NEAR(lin.r, 0.21404f, 1e-4f);
    EXPECT_EQ(lin.g, 0.0f);
    EXPECT_NEAR(lin.b, 1.0f, 1e-6f);
    EXPECT_EQ(lin.a, 0.5f);
    EXPECT_NEAR(Color(0.02f, 0, 0, 1).linear().r, 0.02f / 12.92f, 1e-7f);  // the linear toe
    // The samples fall on both sides of the switch between the straight toe and the power curve,
    // so the round trip exercises both branches in each direction.
    for (float v : {0.0f, 0.01f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_NEAR(Color(v, v, v, 1).linear().gamma().r, v, 1e-5f) << v;
    }
}

}  // namespace
