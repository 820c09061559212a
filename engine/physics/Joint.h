#pragma once
// Base of the joints: ties this object's rigid body to connectedBody (or to the world when it
// is empty) at anchor. Fields are read when the joint is enabled and when either body is
// rebuilt; change them by disabling and enabling the joint.
#include <limits>

#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct JointProxy;
}

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;       // empty = fixed to the world
    Vector3 anchor{0, 0, 0};            // m, this object's space
    Vector3 axis{1, 0, 0};              // this object's space: the twist axis
    bool enableCollision = false;       // let the two bodies collide with each other
    float breakForce = std::numeric_limits<float>::infinity();  // N; past it the joint breaks

    ~Joint() override;

    bool isBroken() const { return broken_; }

    // Engine bookkeeping.
    void OnEnable() override;
    void OnDisable() override;
    physics_detail::JointProxy* proxy() const { return proxy_; }
    void SetProxy(physics_detail::JointProxy* p) { proxy_ = p; }
    void MarkBroken() { broken_ = true; }

private:
    physics_detail::JointProxy* proxy_ = nullptr;
    bool broken_ = false;
};

}  // namespace engine
