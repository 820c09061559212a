#pragma once
// The six planes of a view volume, taken from a view-projection matrix (OpenGL clip space).
// Points with Dot(n, p) + d >= 0 for every plane are inside.
#include <array>

#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector4.h"

namespace engine {

class Frustum {
public:
    std::array<Vector4, 6> planes;  // (nx, ny, nz, d): left, right, bottom, top, near, far

    static Frustum FromMatrix(const Matrix4x4& viewProjection) {
        Frustum f;
        Vector4 r0 = viewProjection.GetRow(0), r1 = viewProjection.GetRow(1), r2 = viewProjection.GetRow(2),
                r3 = viewProjection.GetRow(3);
        f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        return f;
    }

    // False only when the box is entirely outside one plane (boxes near corners may pass).
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            float centre = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (centre + reach < 0.0f) return false;
        }
        return true;
    }
    bool Contains(const Vector3& point) const {
        for (const Vector4& p : planes)
            if (p.x * point.x + p.y * point.y + p.z * point.z + p.w < 0.0f) return false;
        return true;
    }
};

}  // namespace engine
