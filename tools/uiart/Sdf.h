#pragma once
// Signed distances (in pixels; negative inside) of the 2D shapes the interface art is drawn from.
// Coverage comes from the distance at each pixel centre, so every edge is anti-aliased the same
// way whatever the shape, and outlines, glows and drop shadows are just offsets of one distance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Vector2.h"

namespace tools::sdf {

using engine::Vector2;

inline float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
inline float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
inline float Length(Vector2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

inline float Circle(Vector2 p, Vector2 c, float r) { return Length(p - c) - r; }

// Axis-aligned box of the given half size with its corners rounded by r (r <= the half size).
inline float Box(Vector2 p, Vector2 c, Vector2 half, float r = 0.0f) {
    const float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Unsigned distance to the segment ab; a capsule of half width w is Segment(...) - w.
inline float Segment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 pa = p - a, ba = b - a;
    const float len2 = Dot(ba, ba);
    const float h = len2 > 0.0f ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(pa - ba * h);
}

// A band of half width w around the circle of radius r.
inline float Ring(Vector2 p, Vector2 c, float r, float w) { return std::fabs(Length(p - c) - r) - w; }

// Unsigned distance to the circular arc of radius r from angle a0 to a1 (radians, counter-clockwise).
inline float Arc(Vector2 p, Vector2 c, float r, float a0, float a1) {
    const Vector2 d = p - c;
    float ang = std::atan2(d.y, d.x);
    const float twoPi = 6.28318530718f;
    float span = a1 - a0;
    while (span < 0) span += twoPi;
    float rel = ang - a0;
    while (rel < 0) rel += twoPi;
    while (rel >= twoPi) rel -= twoPi;
    if (rel <= span) return std::fabs(Length(d) - r);
    const Vector2 e0 = c + Vector2(std::cos(a0), std::sin(a0)) * r;
    const Vector2 e1 = c + Vector2(std::cos(a1), std::sin(a1)) * r;
    return std::min(Length(p - e0), Length(p - e1));
}

// Exact signed distance to a simple polygon (either winding).
inline float Polygon(Vector2 p, const std::vector<Vector2>& v) {
    const size_t n = v.size();
    if (n < 3) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vector2 e = v[j] - v[i], w = p - v[i];
        const float len2 = Dot(e, e);
        const float h = len2 > 0.0f ? std::clamp(Dot(w, e) / len2, 0.0f, 1.0f) : 0.0f;
        const Vector2 b = w - e * h;
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Unsigned distance to an open polyline.
inline float Polyline(Vector2 p, const std::vector<Vector2>& v) {
    float d = 1e9f;
    for (size_t i = 1; i < v.size(); ++i) d = std::min(d, Segment(p, v[i - 1], v[i]));
    return d;
}

inline float Unite(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }

// p turned by -angle about c: evaluating a shape at Rotate(p, c, a) draws it turned by +a.
inline Vector2 Rotate(Vector2 p, Vector2 c, float angle) {
    const float cs = std::cos(-angle), sn = std::sin(-angle);
    const Vector2 d = p - c;
    return c + Vector2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
}

}  // namespace tools::sdf
