#pragma once
// An axis-aligned box: centre and extents (half the size along each axis), metres.
#include "engine/core/Mathf.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"

namespace engine {

class Bounds {
public:
    Vector3 center;   // m
    Vector3 extents;  // m, half of size; all >= 0 for a proper box

    constexpr Bounds() = default;
    // size is the full edge lengths (m).
    constexpr Bounds(const Vector3& inCenter, const Vector3& size) : center(inCenter), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& s) { extents = s * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& mn, const Vector3& mx) {
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    void SetMin(const Vector3& mn) { SetMinMax(mn, max()); }
    void SetMax(const Vector3& mx) { SetMinMax(min(), mx); }

    // Grows (never shrinks) to include the point or the box.
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // Grows the size by amount (m) on every axis: half of it on each side.
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    // Boundary counts as inside.
    bool Contains(const Vector3& p) const {
        Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    // Touching boxes intersect.
    bool Intersects(const Bounds& b) const {
        Vector3 amn = min(), amx = max(), bmn = b.min(), bmx = b.max();
        return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z &&
               amx.z >= bmn.z;
    }
    // The point itself when inside, else the nearest point of the surface.
    Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Max(min(), Vector3::Min(p, max())); }
    // Squared distance (m^2) from p to the box; 0 inside.
    float SqrDistance(const Vector3& p) const { return (p - ClosestPoint(p)).sqrMagnitude(); }

    // Slab test. distance (m) is where the ray enters the box; a ray starting inside hits at 0.
    bool IntersectRay(const Ray& ray, float& distance) const {
        Vector3 mn = min(), mx = max();
        float tNear = 0.0f, tFar = Mathf::Infinity;
        for (int axis = 0; axis < 3; ++axis) {
            float o = ray.origin()[axis], d = ray.direction()[axis];
            float lo = mn[axis], hi = mx[axis];
            if (Mathf::Abs(d) < 1e-12f) {
                if (o < lo || o > hi) {
                    distance = 0.0f;
                    return false;
                }
                continue;
            }
            float t0 = (lo - o) / d, t1 = (hi - o) / d;
            if (t0 > t1) {
                float t = t0;
                t0 = t1;
                t1 = t;
            }
            tNear = Mathf::Max(tNear, t0);
            tFar = Mathf::Min(tFar, t1);
            if (tNear > tFar) {
                distance = 0.0f;
                return false;
            }
        }
        distance = tNear;
        return true;
    }
    bool IntersectRay(const Ray& ray) const {
        float d;
        return IntersectRay(ray, d);
    }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
};

}  // namespace engine
