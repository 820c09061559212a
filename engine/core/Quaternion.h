#pragma once
// A rotation as a unit quaternion (x, y, z, w) in the world frame: Y up, Z forward, X right,
// left-handed. Rotations about an axis turn by the usual formula, which in this frame means:
//   Euler(0, 90, 0) * forward == right   (a positive yaw turns +Z toward +X)
//   Euler(90, 0, 0) * forward == down    (a positive pitch looks down)
//   Euler(0, 0, 90) * right   == up      (a positive roll turns +X toward +Y)
// a * b applies b first, then a. Euler angles apply Z, then X, then Y: Euler(x, y, z) ==
// AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward). Angles are degrees.
//
// Operations assume unit quaternions. Transform::SetLocalRotation / SetRotation run whatever they
// are given through Normalized(), so a rotation built by hand from components, or one that
// drifted through many products, is renormalised when it becomes a transform's rotation.
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

class Quaternion {
public:
    float x = 0.0f;  // vector part, sin(angle / 2) * axis
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;  // scalar part, cos(angle / 2)

    // Default is the identity rotation, not the zero quaternion: an unset rotation must rotate nothing.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    float operator[](int i) const {
        switch (i) {
            case 0:
                return x;
            case 1:
                return y;
            case 2:
                return z;
            case 3:
                return w;
            default:
                return detail::MathIndexOutOfRange("Quaternion", i, 4);
        }
    }
    float& operator[](int i) {
        switch (i) {
            case 0:
                return x;
            case 1:
                return y;
            case 2:
                return z;
            case 3:
                return w;
            default:
                return detail::MathIndexOutOfRange("Quaternion", i, 4);
        }
    }

    // Composition: (a * b) * v == a * (b * v).
    constexpr Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }

    // Rotates v: v + 2w (q x v) + 2 q x (q x v), the expanded form of q v q*.
    constexpr Vector3 operator*(const Vector3& v) const {
        Vector3 q(x, y, z);
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }

    // Same rotation when the 4D dot is within about 1e-6 of +-1 (q and -q are the same rotation).
    friend bool operator==(const Quaternion& a, const Quaternion& b) {
        return Mathf::Abs(Dot(a, b)) > 1.0f - 1e-6f;
    }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // The inverse of a unit rotation is its conjugate.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
    static constexpr Quaternion Inverse(const Quaternion& q) { return q.Inverse(); }

    float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    bool IsFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
    }
    // Unit-length copy; a (near) zero or non-finite quaternion has no rotation in it and gives identity.
    Quaternion Normalized() const {
        float len = Length();
        if (!(len > 1e-12f) || !std::isfinite(len)) return identity();
        float inv = 1.0f / len;
        return {x * inv, y * inv, z * inv, w * inv};
    }
    void Normalize() { *this = Normalized(); }
    static Quaternion Normalize(const Quaternion& q) { return q.Normalized(); }

    // Rotation of angle degrees about axis (any length). A zero axis gives identity.
    static Quaternion AngleAxis(float angle, const Vector3& axis) {
        Vector3 n = axis.normalized();
        if (n.sqrMagnitude() == 0.0f) return identity();
        float half = angle * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }
    // Angle in degrees (0..360) and unit axis of this rotation; identity reports 0 about +X.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // Degrees; Z applied first, then X, then Y.
    static Quaternion Euler(float x, float y, float z) {
        return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) *
               AngleAxis(z, Vector3::forward());
    }
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // The Euler angles (degrees) that rebuild this rotation, each in 0..360. Pitch (x) comes from
    // the -90..90 branch; at the poles (looking straight up or down) yaw and roll turn about the
    // same axis, so the whole turn is reported as yaw and roll is 0.
    Vector3 eulerAngles() const;

    // Rotation whose +Z points along forward and whose +Y is as close to up as possible.
    // A zero forward gives identity; forward parallel to up (or a zero up) falls back to the
    // smallest rotation taking +Z to forward, so the result is never NaN.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // Smallest rotation taking the direction from to the direction to. A zero vector gives
    // identity; opposite directions give a half turn about an axis perpendicular to from.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Rotation with the given orthonormal columns (images of +X, +Y, +Z).
    static Quaternion FromRotationBasis(const Vector3& right, const Vector3& up, const Vector3& forward);

    // Spherical interpolation along the shorter arc; t clamped to 0..1 (unclamped extrapolates).
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Component interpolation along the shorter arc, then normalised; t clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
        Quaternion r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
                     a.w + (b.w * sign - a.w) * t};
        return r.Normalized();
    }

    // Degrees (0..180) between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        Quaternion d = a.Inverse() * b;
        float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return 2.0f * std::atan2(v, Mathf::Abs(d.w)) * Mathf::Rad2Deg;
    }
    // Turns from toward to by at most maxDegreesDelta, landing on to when within reach.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
        float angle = Angle(from, to);
        if (angle == 0.0f) return to;
        return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
    }
};

// ---- out-of-line but still header-inline: the heavier constructors ----

inline void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalized();
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    angle = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    axis = s > 1e-7f ? Vector3(q.x / s, q.y / s, q.z / s) : Vector3::right();
}

inline Vector3 Quaternion::eulerAngles() const {
    // Work on the rotation matrix R = Ry * Rx * Rz in double: its third column and second row hold
    // the angles without mixing, row 1 = (cx sz, cx cz, -sx), column 2 = (sy cx, -sx, cy cx).
    double qx = x, qy = y, qz = z, qw = w;
    double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(len > 1e-12) || !std::isfinite(len)) return Vector3::zero();
    qx /= len, qy /= len, qz /= len, qw /= len;
    double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double m02 = 2.0 * (qx * qz + qw * qy);
    double m10 = 2.0 * (qx * qy + qw * qz);
    double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double m12 = 2.0 * (qy * qz - qw * qx);
    double m20 = 2.0 * (qx * qz - qw * qy);
    double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
    double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double ex, ey, ez;
    // Below this the float input cannot tell yaw from roll any more (about 0.0006 deg off the pole).
    if (cosX > 1e-5) {
        ex = std::atan2(-m12, cosX);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Pole: with z = 0, row 0 = (cy, ., .) and row 2 = (-sy, ., .).
        ex = m12 < 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    auto wrap = [&](double radians) {
        float deg = static_cast<float>(radians * kRad2Deg);
        if (deg < 0.0f) deg += 360.0f;
        if (deg >= 360.0f) deg -= 360.0f;  // -tiny + 360 rounds to 360 in float
        return deg;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

inline Quaternion Quaternion::FromRotationBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Columns r, u, f: m00 = r.x, m10 = r.y, m20 = r.z, m01 = u.x, ... Branch on the largest
    // diagonal term so the square root never goes near zero.
    float m00 = r.x, m11 = u.y, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.Normalized();
}

inline Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Half turn: any axis perpendicular to from will do; take the one from the world axis
        // least aligned with it so the cross product is well conditioned.
        Vector3 axis =
            Vector3::Cross(a, Mathf::Abs(a.x) < 0.9f ? Vector3::right() : Vector3::up()).normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way form: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

inline Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up.normalized(), f);
    if (r.sqrMagnitude() < 1e-10f) return FromToRotation(Vector3::forward(), f);
    r.Normalize();
    Vector3 u = Vector3::Cross(f, r);
    return FromRotationBasis(r, u, f);
}

inline Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion bb = b;
    float d = Dot(a, b);
    if (d < 0.0f) {
        d = -d;
        bb = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly the same rotation: the arc is straight to float precision.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(Mathf::Min(d, 1.0f));
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion(a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb)
        .Normalized();
}

}  // namespace engine
