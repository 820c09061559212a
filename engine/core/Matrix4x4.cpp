/*
 * Holds the heavier matrix work: determinant and general inverse, the two projections, the view
 * matrix and the report for a bad row or column index. Determinant and inverse share one set of
 * 2x2 minors computed in double and narrow to float only at the end. Bad input does not throw:
 * projections report through Diag and give the identity, a bad index reports and gives a zero
 * vector, and a failed inversion returns false with a zero matrix.
 */
#include "engine/core/Matrix4x4.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The 2x2 minors of the top two and the bottom two rows; both the determinant and the inverse
// are built from them (Laplace expansion along those row pairs). Done in double: a camera far
// from the origin makes the terms large and the float cancellation visible.
struct Minors {
    // Both sets number the column pairs alike: 0 = (0,1), 1 = (0,2), 2 = (0,3), 3 = (1,2), 4 =
    // (1,3), 5 = (2,3).
    double s0, s1, s2, s3, s4, s5;  // rows 0 and 1
    double c0, c1, c2, c3, c4, c5;  // rows 2 and 3
};

// Also fills a with the matrix as a[row][col], undoing the column-major storage, because
// TryInverse needs the single elements besides the minors.
Minors ComputeMinors(const float* m, double a[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m[c * 4 + r];
    Minors n;
    n.s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    n.s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    n.s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    n.s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    n.s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    n.s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    n.c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    n.c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    n.c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    n.c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    n.c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    n.c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    return n;
}

double Det(const Minors& n) {
    // Each top minor meets the bottom minor of the two columns it leaves out, so the indices add
    // up to 5. For Scale(2, 4, 5), s0 = 8 and c5 = 5 are the only nonzero pair, giving 40.
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

}  // namespace

float Matrix4x4::determinant() const {
    double a[4][4];
    return static_cast<float>(Det(ComputeMinors(m, a)));
}

bool Matrix4x4::TryInverse(Matrix4x4& out) const {
    double a[4][4];
    Minors n = ComputeMinors(m, a);
    double det = Det(n);
    // Only an exact zero counts as singular, so a tiny determinant is still inverted. The finite
    // test stops NaN or infinite elements from spreading into the result.
    if (det == 0.0 || !std::isfinite(det)) {
        out = zero();
        return false;
    }
    double inv = 1.0 / det;
    double b[4][4];
    // Transposed cofactors over the determinant: columns 0 and 1 of the result use the bottom
    // minors, columns 2 and 3 the top ones. With Scale(2, 4, 5), b[0][0] = 4 * 5 / 40 = 0.5. Since
    // a is a copy of the elements, out may be this same matrix.
    b[0][0] = (a[1][1] * n.c5 - a[1][2] * n.c4 + a[1][3] * n.c3) * inv;
    b[0][1] = (-a[0][1] * n.c5 + a[0][2] * n.c4 - a[0][3] * n.c3) * inv;
    b[0][2] = (a[3][1] * n.s5 - a[3][2] * n.s4 + a[3][3] * n.s3) * inv;
    b[0][3] = (-a[2][1] * n.s5 + a[2][2] * n.s4 - a[2][3] * n.s3) * inv;
    b[1][0] = (-a[1][0] * n.c5 + a[1][2] * n.c2 - a[1][3] * n.c1) * inv;
    b[1][1] = (a[0][0] * n.c5 - a[0][2] * n.c2 + a[0][3] * n.c1) * inv;
    b[1][2] = (-a[3][0] * n.s5 + a[3][2] * n.s2 - a[3][3] * n.s1) * inv;
    b[1][3] = (a[2][0] * n.s5 - a[2][2] * n.s2 + a[2][3] * n.s1) * inv;
    b[2][0] = (a[1][0] * n.c4 - a[1][1] * n.c2 + a[1][3] * n.c0) * inv;
    b[2][1] = (-a[0][0] * n.c4 + a[0][1] * n.c2 - a[0][3] * n.c0) * inv;
    b[2][2] = (a[3][0] * n.s4 - a[3][1] * n.s2 + a[3][3] * n.s0) * inv;
    b[2][3] = (-a[2][0] * n.s4 + a[2][1] * n.s2 - a[2][3] * n.s0) * inv;
    b[3][0] = (-a[1][0] * n.c3 + a[1][1] * n.c1 - a[1][2] * n.c0) * inv;
    b[3][1] = (a[0][0] * n.c3 - a[0][1] * n.c1 + a[0][2] * n.c0) * inv;
    b[3][2] = (-a[3][0] * n.s3 + a[3][1] * n.s1 - a[3][2] * n.s0) * inv;
    b[3][3] = (a[2][0] * n.s3 - a[2][1] * n.s1 + a[2][2] * n.s0) * inv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[c * 4 + r] = static_cast<float>(b[r][c]);
    return true;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float zNear, float zFar) {
    // The comparisons are written as !(x > 0) so that NaN fails them too.
    if (!(fovY > 0.0f && fovY < 180.0f) || !(aspect > 0.0f) || !(zNear > 0.0f) || !(zFar > zNear) ||
        !std::isfinite(aspect) || !std::isfinite(zFar)) {
        Diag::Error("Matrix4x4::Perspective: bad projection (fov " + std::to_string(fovY) + " deg, aspect " +
                    std::to_string(aspect) + ", near " + std::to_string(zNear) + ", far " +
                    std::to_string(zFar) +
                    "); need 0 < fov < 180, aspect > 0, 0 < near < far; using identity");
        return identity();
    }
    // Cotangent of half the vertical angle: 90 degrees gives f = 1, and an aspect of 2 then halves
    // the x scale.
    float f = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // z_clip = A z + B with w_clip = z: near -> -1, far -> +1 after the divide.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    // With near 1 and far 3, A = 2 and B = -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 =
    // +1.
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Only a zero extent is rejected, as it would divide by zero; swapped bounds pass and mirror
    // that axis.
    if (right == left || top == bottom || zFar == zNear) {
        Diag::Error("Matrix4x4::Ortho: empty box (left " + std::to_string(left) + ", right " +
                    std::to_string(right) + ", bottom " + std::to_string(bottom) + ", top " +
                    std::to_string(top) + ", near " + std::to_string(zNear) + ", far " +
                    std::to_string(zFar) + "); using identity");
        return identity();
    }
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    // Moves the box centre to 0. For left 0 and right 10 the scale is 0.2 and the offset -1, so 0
    // maps to -1 and 10 to +1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAtView(const Vector3& eye, const Vector3& target, const Vector3& up) {
    Quaternion q = Quaternion::LookRotation(target - eye, up);
    Vector3 r = q * Vector3::right();
    Vector3 u = q * Vector3::up();
    Vector3 f = q * Vector3::forward();
    // Rows are the camera axes (the transposed rotation); translation brings eye to the origin.
    Matrix4x4 v;
    // The last element cancels the eye's own projection on the axis. An eye at (0, 0, -10) looking
    // at the origin gets +10 in the z row, so the origin lands 10 in front of the camera.
    v.SetRow(0, Vector4(r, -Vector3::Dot(r, eye)));
    v.SetRow(1, Vector4(u, -Vector3::Dot(u, eye)));
    v.SetRow(2, Vector4(f, -Vector3::Dot(f, eye)));
    v.SetRow(3, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    return v;
}

// The setters discard the returned vector, so a bad index leaves their matrix unchanged.
Vector4 Matrix4x4::BadIndex(const char* what, int i) {
    Diag::Error(std::string("Matrix4x4::") + what + ": index " + std::to_string(i) + " out of range 0..3");
    return Vector4::zero();
}

}  // namespace engine
