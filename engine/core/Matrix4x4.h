#pragma once
// A 4x4 float matrix, column-major (element (row, col) at m[col * 4 + row]), the layout OpenGL
// takes with transpose = GL_FALSE. Points are columns: M * p, so A * B applies B first.
//
// Camera convention: view space is the camera's own frame, left-handed like the world
// (X right, Y up, the camera looking down +Z). LookAtView gives that world-to-view matrix and
// Perspective / Ortho map it to OpenGL clip space (x, y, z in -1..1 after the divide, z = -1 at
// the near plane and +1 at the far plane, w_clip = +z_view). Use them together; a right-handed
// view matrix (looking down -Z) would need a z flip in between.
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

class Matrix4x4 {
public:
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major; identity by default

    constexpr Matrix4x4() = default;
    // Columns, as they are stored.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() {
        return {Vector4::zero(), Vector4::zero(), Vector4::zero(), Vector4::zero()};
    }

    // For glUniformMatrix4fv(..., GL_FALSE, data()).
    const float* data() const { return m; }
    float* data() { return m; }

    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }

    Vector4 GetColumn(int i) const {
        if (i < 0 || i > 3) return BadIndex("GetColumn", i);
        return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
    }
    Vector4 GetRow(int i) const {
        if (i < 0 || i > 3) return BadIndex("GetRow", i);
        return {m[i], m[4 + i], m[8 + i], m[12 + i]};
    }
    void SetColumn(int i, const Vector4& c) {
        if (i < 0 || i > 3) return static_cast<void>(BadIndex("SetColumn", i));
        m[i * 4] = c.x, m[i * 4 + 1] = c.y, m[i * 4 + 2] = c.z, m[i * 4 + 3] = c.w;
    }
    void SetRow(int i, const Vector4& r) {
        if (i < 0 || i > 3) return static_cast<void>(BadIndex("SetRow", i));
        m[i] = r.x, m[4 + i] = r.y, m[8 + i] = r.z, m[12 + i] = r.w;
    }

    constexpr Matrix4x4 operator*(const Matrix4x4& b) const {
        Matrix4x4 r = zero();
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r.m[c * 4 + row] = m[row] * b.m[c * 4] + m[4 + row] * b.m[c * 4 + 1] +
                                   m[8 + row] * b.m[c * 4 + 2] + m[12 + row] * b.m[c * 4 + 3];
        return r;
    }
    Matrix4x4& operator*=(const Matrix4x4& b) { return *this = *this * b; }
    constexpr Vector4 operator*(const Vector4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    // Equal when every column is equal as a Vector4 (squared difference below 1e-10).
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        for (int c = 0; c < 4; ++c)
            if (!(a.GetColumn(c) == b.GetColumn(c))) return false;
        return true;
    }

    // Full projective transform: divides by w. A point on the eye plane (w == 0) has no image;
    // it comes back undivided rather than as infinities.
    Vector3 MultiplyPoint(const Vector3& p) const {
        Vector4 r = *this * Vector4(p, 1.0f);
        if (r.w == 0.0f) return r.xyz();
        return r.xyz() / r.w;
    }
    // Affine transforms only (bottom row ignored): cheaper, and what object matrices need.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Directions: no translation.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    constexpr Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
        return r;
    }
    float determinant() const;
    // General inverse. A singular matrix has none: the zero matrix comes back (TryInverse tells).
    Matrix4x4 inverse() const {
        Matrix4x4 r;
        return TryInverse(r) ? r : zero();
    }
    bool TryInverse(Matrix4x4& out) const;

    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Length of each basis column (assumes no shear).
    Vector3 lossyScale() const {
        return {Vector3(m[0], m[1], m[2]).magnitude(), Vector3(m[4], m[5], m[6]).magnitude(),
                Vector3(m[8], m[9], m[10]).magnitude()};
    }
    // Rotation part of a TRS matrix (columns normalised to strip the scale).
    Quaternion rotation() const {
        return Quaternion::LookRotation(Vector3(m[8], m[9], m[10]), Vector3(m[4], m[5], m[6]));
    }
    bool isIdentity() const { return *this == identity(); }

    static constexpr Matrix4x4 Translate(const Vector3& t) {
        Matrix4x4 r;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }
    static constexpr Matrix4x4 Scale(const Vector3& s) {
        Matrix4x4 r;
        r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
        return r;
    }
    static Matrix4x4 Rotate(const Quaternion& q) { return TRS(Vector3::zero(), q, Vector3::one()); }
    // Translate * Rotate * Scale: scale first, then rotation, then translation. q should be unit.
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4x4 r;
        r.m[0] = (1.0f - 2.0f * (yy + zz)) * s.x;
        r.m[1] = 2.0f * (xy + wz) * s.x;
        r.m[2] = 2.0f * (xz - wy) * s.x;
        r.m[3] = 0.0f;
        r.m[4] = 2.0f * (xy - wz) * s.y;
        r.m[5] = (1.0f - 2.0f * (xx + zz)) * s.y;
        r.m[6] = 2.0f * (yz + wx) * s.y;
        r.m[7] = 0.0f;
        r.m[8] = 2.0f * (xz + wy) * s.z;
        r.m[9] = 2.0f * (yz - wx) * s.z;
        r.m[10] = (1.0f - 2.0f * (xx + yy)) * s.z;
        r.m[11] = 0.0f;
        r.m[12] = pos.x, r.m[13] = pos.y, r.m[14] = pos.z, r.m[15] = 1.0f;
        return r;
    }

    // View space -> OpenGL clip space for a camera looking down +Z. fovY in degrees, near and
    // far (m) positive with far > near. Bad arguments get a diagnostic and the identity.
    static Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar);
    // Box left..right, bottom..top, near..far (view space, +Z into the screen) -> -1..1 cube.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Placement of an object at from looking at to (its +Z toward to, +Y near up): object to world.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::up()) {
        return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
    }
    // World-to-view matrix of a camera at eye looking at target: the inverse of LookAt, built
    // directly from the transposed rotation (no general inverse).
    static Matrix4x4 LookAtView(const Vector3& eye, const Vector3& target, const Vector3& up = Vector3::up());

private:
    static Vector4 BadIndex(const char* what, int i);
};

}  // namespace engine
