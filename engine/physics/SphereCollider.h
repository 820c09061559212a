#pragma once
// A sphere; its radius scales with the largest axis of the object's scale.
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vector3 center{0, 0, 0};  // m, object space
    float radius = 0.5f;      // m, > 0

    ColliderShape shapeKind() const override { return ColliderShape::Sphere; }
};

}  // namespace engine
