#pragma once
// An oriented box in the object's own axes, scaled with the object.
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0};  // m, object space
    Vector3 size{1, 1, 1};    // m, full edge lengths, each > 0

    ColliderShape shapeKind() const override { return ColliderShape::Box; }
};

}  // namespace engine
