#pragma once
// Wheel suspension and tyre forces on the bodies that carry wheel colliders.
#include <vector>

namespace engine {
class WheelCollider;
}

namespace engine::physics_detail {

class PhysicsWorld;

class WheelSim {
public:
    // Before the simulation: cast each suspension, push the body (spring, damper, tyre grip).
    static void ApplyForces(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt);
    // After it: wheel spin for the wheel models.
    static void UpdatePoses(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt);
};

}  // namespace engine::physics_detail
