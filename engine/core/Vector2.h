/*
 * Component-wise arithmetic and geometry on a pair of floats. The operators return new values, and
 * the compound forms, Normalize and the non-const index operator change the object in place.
 * Lengths and angles are built on sqrMagnitude, Dot and Cross, so several tests compare squared
 * lengths and take a square root only when a real length is needed. The functions hold no state
 * beyond x and y. The cut-offs for zero length and equality are absolute, not scaled to the size
 * of the vectors.
 */
#pragma once
// A 2D vector: screen positions (pixels), UI layout, texture coordinates, stick axes.
// Two vectors are equal when the squared length of their difference is below 1e-10.
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

class Vector2 {
public:
    float x = 0.0f;  // unit of the caller (pixels, metres, axis value)
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    float operator[](int i) const {
        if (i == 0) return x;
        if (i == 1) return y;
        return detail::MathIndexOutOfRange("Vector2", i, 2);
    }
    // Returns a reference so that v[1] = 3 writes y. An index other than 0 or 1 goes to the shared
    // range handler with the type name, the index and the component count.
    float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        return detail::MathIndexOutOfRange("Vector2", i, 2);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Length <= 1e-5 gives the zero vector: there is no direction to keep.
    Vector2 normalized() const {
        float m = magnitude();
        // The test is written as m > 1e-5f so that a NaN length fails it and gives zero too. It
        // also keeps the division away from a zero length.
        return m > 1e-5f ? Vector2(x / m, y / m) : zero();
    }
    void Normalize() { *this = normalized(); }
    static Vector2 Normalize(const Vector2& v) { return v.normalized(); }

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vector2 operator*(float s, const Vector2& v) { return {v.x * s, v.y * s}; }
    // The compound forms compute the whole result before assigning it, so v += v and v -= v read
    // unmodified components.
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    // A difference of 0.000005 on one axis squares to 2.5e-11 and counts as equal; 0.00002 squares
    // to 4e-10 and does not. Closeness is not transitive, so this is no basis for hashing or
    // sorting. A NaN component makes the result false.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) {
        return (a - b).sqrMagnitude() < 1e-10f;
    }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // z of the 3D cross product: positive when b lies counter-clockwise from a (x right, y up).
    static constexpr float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // A step of 2 from (0, 0) toward (3, 4) has sq = 25 > 4 and gives (1.2, 1.6). A negative step
    // moves away from the target.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        Vector2 d = target - current;
        float sq = d.sqrMagnitude();
        // sq == 0 must return here, or the division below would be 0 / 0. The sign check matters
        // because squaring hides it: a step of -5 would otherwise pass as a reach of 5 and land on
        // the target.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + d / std::sqrt(sq) * maxDistanceDelta;
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sq = v.sqrMagnitude();
        // A zero vector can't get into this branch, since 0 is not greater than a square, so the
        // division has a non-zero length.
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    // The normal must have unit length, as the result is not rescaled. Direction (1, -1) on normal
    // (0, 1) has a dot product of -1 and gives (1, 1).
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        if (from.sqrMagnitude() == 0.0f || to.sqrMagnitude() == 0.0f) return 0.0f;
        // Cross and Dot both scale with the product of the two lengths, so atan2 needs no
        // normalized input: (1, 0) and (0, 2) give atan2(2, 0), which is 90 degrees. Abs drops the
        // turn direction, which SignedAngle puts back.
        return std::atan2(Mathf::Abs(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Positive when to lies counter-clockwise from from; in -180..180.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        return Angle(from, to) * Mathf::Sign(Cross(from, to));
    }
};

}  // namespace engine
