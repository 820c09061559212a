#pragma once
// A contact as a receiver sees it: the other collider, its body, transform and object, the
// contact points, and the velocities from before the collision response.
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body (null for a static collider)
    Transform* transform = nullptr;  // the other collider's transform
    GameObject* gameObject = nullptr;
    std::vector<ContactPoint> contacts;  // empty when the contact ended
    // Velocities as they were before this step's collision response, so a hit reads the speed it
    // came in with. rigidbody->velocity() reads the other body now, after the response (a heavy
    // body stopped by a wall reads nearly 0 there). Kinematic and static sides count as still.
    Vector3 otherVelocity{0, 0, 0};      // m/s, the other body's velocity before the response
    Vector3 relativeVelocity{0, 0, 0};   // m/s, before the response: the other side's velocity minus this side's
    Vector3 impulse{0, 0, 0};            // N*s applied by the solver in the last step

    int contactCount() const { return static_cast<int>(contacts.size()); }
    ContactPoint GetContact(int index) const {
        return index >= 0 && index < contactCount() ? contacts[static_cast<size_t>(index)] : ContactPoint{};
    }
};

}  // namespace engine
