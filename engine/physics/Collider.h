#pragma once
// Base of every collider. A collider with a rigid body on its object or above it (up to the
// nearest one) is part of that body; one without is static. A trigger reports overlaps and
// pushes nothing; the flag may change at run time. Fields are read before every step.
#include "engine/physics/PhysicsMaterial.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderProxy;
}

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
public:
    bool isTrigger = false;
    PhysicsMaterial material;

    ~Collider() override;

    virtual ColliderShape shapeKind() const = 0;
    // The body this collider belongs to (null for a static collider or before the first step).
    Rigidbody* attachedRigidbody() const;

    // Engine bookkeeping.
    void OnEnable() override;
    void OnDisable() override;
    physics_detail::ColliderProxy* proxy() const { return proxy_; }
    void SetProxy(physics_detail::ColliderProxy* p) { proxy_ = p; }

private:
    physics_detail::ColliderProxy* proxy_ = nullptr;
};

}  // namespace engine
