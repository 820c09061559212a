#pragma once
// An infinite plane: the points p with Dot(normal, p) + distance == 0. The normal is unit
// length (or zero for a degenerate plane, which has no side and no hits); the positive side is
// the one the normal points into.
#include "engine/core/Mathf.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"

namespace engine {

class Plane {
public:
    Vector3 normal = Vector3::up();  // unit length
    float distance = 0.0f;           // m; minus the offset of the plane along normal from the origin

    constexpr Plane() = default;
    Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    Plane(const Vector3& inNormal, const Vector3& inPoint) { SetNormalAndPosition(inNormal, inPoint); }
    // Through three points; the normal follows Cross(b - a, c - a). Collinear points give a
    // degenerate plane (zero normal) through a.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c) { Set3Points(a, b, c); }

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
        normal = inNormal.normalized();
        distance = -Vector3::Dot(normal, inPoint);
    }
    void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
        normal = Vector3::Cross(b - a, c - a).normalized();
        distance = -Vector3::Dot(normal, a);
    }

    // Signed: positive on the side the normal points into.
    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    // True strictly on the positive side; points on the plane are not.
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    bool SameSide(const Vector3& p0, const Vector3& p1) const {
        float d0 = GetDistanceToPoint(p0), d1 = GetDistanceToPoint(p1);
        return (d0 > 0.0f && d1 > 0.0f) || (d0 <= 0.0f && d1 <= 0.0f);
    }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }

    // True when the ray meets the plane in front of its origin; enter is the distance along it.
    // A ray parallel to the plane gives false with enter 0; one pointing away gives false with
    // the (negative) distance behind the origin.
    bool Raycast(const Ray& ray, float& enter) const {
        float a = Vector3::Dot(ray.direction(), normal);
        float num = -Vector3::Dot(ray.origin(), normal) - distance;
        if (Mathf::Abs(a) < 1e-7f) {
            enter = 0.0f;
            return false;
        }
        enter = num / a;
        return enter > 0.0f;
    }

    void Flip() {
        normal = -normal;
        distance = -distance;
    }
    Plane flipped() const {
        Plane p = *this;
        p.Flip();
        return p;
    }
    // Moves the plane by translation (m).
    void Translate(const Vector3& translation) { distance -= Vector3::Dot(normal, translation); }
};

}  // namespace engine
