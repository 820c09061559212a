#pragma once
// A half-line: origin plus a unit direction. The direction is normalised whenever it is set,
// so distances along the ray are metres; a zero direction stays zero (the ray hits nothing).
#include "engine/core/Vector3.h"

namespace engine {

class Ray {
public:
    constexpr Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction)
        : origin_(origin), direction_(direction.normalized()) {}

    const Vector3& origin() const { return origin_; }
    const Vector3& direction() const { return direction_; }
    void SetOrigin(const Vector3& o) { origin_ = o; }
    void SetDirection(const Vector3& d) { direction_ = d.normalized(); }

    // The point distance metres along the ray.
    Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

private:
    // Kept private so the direction cannot be assigned without normalising it.
    Vector3 origin_;                          // m
    Vector3 direction_ = Vector3::forward();  // unit length (or zero)
};

}  // namespace engine
