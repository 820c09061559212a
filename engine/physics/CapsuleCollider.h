#pragma once
// A capsule along one of the object's axes; height is end to end, caps included.
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    Vector3 center{0, 0, 0};  // m, object space
    float radius = 0.5f;      // m, > 0
    float height = 2.0f;      // m, end to end (at least 2 x radius)
    int direction = 1;        // 0 = X, 1 = Y, 2 = Z axis of the object

    ColliderShape shapeKind() const override { return ColliderShape::Capsule; }
};

}  // namespace engine
