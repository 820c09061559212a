/*
 * Evaluates a body described by an ordered list of primitives. Distance folds the added and
 * subtracted ones into one signed value, and Gradient differences that value to get a direction.
 * Evaluate adds a bone and a colour, taken from the added primitives near the point and then
 * overlaid with paint. Extent bounds the added primitives, so a caller knows which region to
 * sample. List order matters for carving and for paint.
 */
#include "tools/meshkit/SdfShape.h"

#include <algorithm>
#include <cmath>

namespace meshkit {
namespace {

using engine::Color;
using engine::Vector3;

// Polynomial smooth minimum: equals min() away from the seam, rounds it within k.
float smoothMin(float a, float b, float k) {
    // A zero width would divide by zero below, so it means a hard seam.
    if (k <= 0.0f) return std::min(a, b);
    // Once a and b differ by k or more, h clamps to 0 or 1 and the plain minimum comes out. The
    // seam is deepest where they are equal: a = b = 0 with k = 0.02 gives h = 0.5 and a result of
    // -0.005, a quarter of k.
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

// Uses max(a, b) = -min(-a, -b), so both joins round in the same way.
float smoothMax(float a, float b, float k) { return -smoothMin(-a, -b, k); }

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// The primitive starts in Add mode; a caller changes it to Subtract or Paint through the returned
// reference. That reference points into the vector, so use it before the next primitive is added,
// which may move the storage.
SdfShape::Primitive& SdfShape::AddCapsule(const Vector3& a, const Vector3& b, float ra, float rb, float blend,
                                          const Color& c, uint16_t bone) {
    Primitive p;
    p.kind = Kind::Capsule;
    p.a = a, p.b = b, p.radiusA = ra, p.radiusB = rb, p.blend = blend, p.color = c, p.bone = bone;
    primitives.push_back(p);
    return primitives.back();
}

SdfShape::Primitive& SdfShape::AddEllipsoid(const Vector3& centre, const Vector3& radii, float blend, const Color& c,
                                            uint16_t bone, const engine::Quaternion& rot) {
    Primitive p;
    p.kind = Kind::Ellipsoid;
    p.a = centre, p.extents = radii, p.rotation = rot, p.blend = blend, p.color = c, p.bone = bone;
    primitives.push_back(p);
    return primitives.back();
}

SdfShape::Primitive& SdfShape::AddBox(const Vector3& centre, const Vector3& half, float rounding, float blend,
                                      const Color& c, uint16_t bone, const engine::Quaternion& rot) {
    Primitive p;
    p.kind = Kind::Box;
    p.a = centre, p.extents = half, p.rounding = rounding, p.rotation = rot, p.blend = blend, p.color = c, p.bone = bone;
    primitives.push_back(p);
    return primitives.back();
}

float SdfShape::PrimitiveDistance(const Primitive& prim, const Vector3& p) {
    switch (prim.kind) {
        case Kind::Capsule: {
            Vector3 ba = prim.b - prim.a, pa = p - prim.a;
            float len2 = Vector3::Dot(ba, ba);
            // t is the nearest point's place along the axis, from 0 at a to 1 at b. When both ends
            // coincide it stays 0 and the capsule becomes a sphere of radiusA.
            float t = len2 > 1e-12f ? std::clamp(Vector3::Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
            float r = prim.radiusA + (prim.radiusB - prim.radiusA) * t;
            return (pa - ba * t).magnitude() - r;
        }
        case Kind::Ellipsoid: {
            Vector3 q = prim.rotation.Inverse() * (p - prim.a);
            Vector3 r = prim.extents;
            Vector3 q0{q.x / r.x, q.y / r.y, q.z / r.z};
            Vector3 q1{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)};
            float k0 = q0.magnitude(), k1 = q1.magnitude();
            // At the centre both lengths are zero and the quotient below would be undefined, so
            // the depth to the nearest side is returned instead.
            if (k1 < 1e-9f) return -std::min({r.x, r.y, r.z});
            // An estimate that is exact for a sphere: with radius 0.1 and a point 0.2 from the
            // centre, k0 = 2 and k1 = 20, giving 2 * 1 / 20 = 0.1. The radii must not be zero.
            return k0 * (k0 - 1.0f) / k1;
        }
        case Kind::Box: {
            Vector3 q = prim.rotation.Inverse() * (p - prim.a);
            // The core shrinks by the rounding, which is taken off the distance again at the end,
            // so the faces stay at the given half sizes. Half size 0.1 with rounding 0.02 leaves a
            // core of 0.08; a point at x = 0.15 on the axis gets 0.07 - 0.02 = 0.05.
            Vector3 e = prim.extents - Vector3::one() * prim.rounding;
            Vector3 d{std::fabs(q.x) - e.x, std::fabs(q.y) - e.y, std::fabs(q.z) - e.z};
            Vector3 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
            return outside.magnitude() + std::min(std::max({d.x, d.y, d.z}), 0.0f) - prim.rounding;
        }
    }
    return 1e9f;
}

float SdfShape::Distance(const Vector3& p) const {
    float d = 1e9f;
    for (const auto& prim : primitives) {
        if (prim.mode == Mode::Paint) continue;
        float di = PrimitiveDistance(prim, p);
        // A subtraction carves only what came before it in the list. The running value must stay
        // the first argument of smoothMin: at the initial 1e9, h is 0 and di comes through
        // exactly, while swapped arguments would lose it in float rounding.
        d = prim.mode == Mode::Add ? smoothMin(d, di, prim.blend) : smoothMax(d, -di, prim.blend);
    }
    return d;
}

SdfShape::Sample SdfShape::Evaluate(const Vector3& p) const {
    Sample s;
    s.distance = Distance(p);
    // The nearest added primitive owns the point; close neighbours lend it their colour.
    float best = 1e9f;
    for (const auto& prim : primitives) {
        if (prim.mode != Mode::Add) continue;
        float di = PrimitiveDistance(prim, p);
        // On a tie the earlier primitive keeps the bone.
        if (di < best) best = di, s.bone = prim.bone;
    }
    float total = 0.0f;
    Color sum{0, 0, 0, 0};
    for (const auto& prim : primitives) {
        if (prim.mode != Mode::Add) continue;
        float di = PrimitiveDistance(prim, p);
        // The nearest primitive weighs 1 and the weight reaches 0 at colorBlend farther away. With
        // 0.015, a primitive 0.005 farther gets 0.667, squared to 0.444.
        float w = 1.0f - (di - best) / std::max(colorBlend, 1e-5f);
        if (w <= 0.0f) continue;
        w = w * w;
        sum = {sum.r + prim.color.r * w, sum.g + prim.color.g * w, sum.b + prim.color.b * w, 1.0f};
        total += w;
    }
    if (total > 0.0f) s.color = {sum.r / total, sum.g / total, sum.b / total, 1.0f};
    // Paint lies on top in the order it was added, with a soft rim.
    for (const auto& prim : primitives) {
        if (prim.mode != Mode::Paint) continue;
        float di = PrimitiveDistance(prim, p);
        float edge = std::max(prim.blend, 1e-4f);
        // The rim is centred on the paint volume's boundary: with a blend of 0.02 the paint is
        // full 0.01 inside, half at the boundary and gone 0.01 outside.
        float t = std::clamp(0.5f - di / edge, 0.0f, 1.0f);
        if (t > 0.0f) s.color = mix(s.color, prim.color, t);
    }
    s.color.a = 1.0f;
    return s;
}

// Central differences along each axis. The result is normalised, so the division by 2h is left
// out; where the field is flat, up stands in for a direction.
Vector3 SdfShape::Gradient(const Vector3& p, float h) const {
    Vector3 dx{h, 0, 0}, dy{0, h, 0}, dz{0, 0, h};
    Vector3 g{Distance(p + dx) - Distance(p - dx), Distance(p + dy) - Distance(p - dy),
              Distance(p + dz) - Distance(p - dz)};
    float m = g.magnitude();
    return m > 1e-12f ? g / m : Vector3::up();
}

engine::Bounds SdfShape::Extent(float margin) const {
    Vector3 mn = Vector3::one() * 1e9f, mx = Vector3::one() * -1e9f;
    auto grow = [&](const Vector3& c, float r) {
        mn = Vector3::Min(mn, c - Vector3::one() * r);
        mx = Vector3::Max(mx, c + Vector3::one() * r);
    };
    for (const auto& prim : primitives) {
        if (prim.mode != Mode::Add) continue;
        if (prim.kind == Kind::Capsule) {
            grow(prim.a, prim.radiusA);
            grow(prim.b, prim.radiusB);
        } else {
            float r = std::max({prim.extents.x, prim.extents.y, prim.extents.z});
            // Covers any rotation: a box corner lies at most sqrt(3), about 1.732, times the
            // largest half size from the centre.
            grow(prim.a, r * 1.75f);
        }
    }
    engine::Bounds b;
    b.SetMinMax(mn - Vector3::one() * margin, mx + Vector3::one() * margin);
    return b;
}

}  // namespace meshkit
