#pragma once
// A simulated body. Colliders on its object and on child objects (down to the next rigid body)
// form its shape. The fields are read again before every physics step, so writing them at run
// time takes effect at the next step; velocities and forces act on the simulation at once.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/PhysicsEnums.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
struct BodyProxy;
class PhysicsWorld;
}  // namespace physics_detail

class Rigidbody : public Component {
public:
    float mass = 1.0f;                 // kg, > 0
    float drag = 0.0f;                 // per second, linear damping
    float angularDrag = 0.05f;         // per second, angular damping
    float maxAngularVelocity = 7.0f;   // rad/s
    bool useGravity = true;
    bool isKinematic = false;          // moved by its transform only; pushes dynamic bodies
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    int constraints = RigidbodyConstraints::None;  // RigidbodyConstraints bits: positions on world axes, rotations about the body's own

    Rigidbody() = default;
    ~Rigidbody() override;

    // World velocity of the centre of mass (m/s) and angular velocity (rad/s, world axes).
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    float speed() const { return velocity().magnitude(); }
    // Velocity of the body material at a world point (m/s).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);  // own axes
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // Centre of mass in the object's own space (m). Computed from the colliders until set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // World pose of the body as the simulation holds it.
    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic bodies: go there during the next step (pushing what is in the way). Dynamic
    // bodies are placed there at once.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Engine bookkeeping.
    void OnEnable() override;
    void OnDisable() override;
    physics_detail::BodyProxy* proxy() const { return proxy_; }
    void SetProxy(physics_detail::BodyProxy* p) { proxy_ = p; }
    bool hasCustomCenterOfMass() const { return customCenterOfMass_; }
    Vector3 customCenterOfMass() const { return centerOfMassLocal_; }

private:
    physics_detail::BodyProxy* proxy_ = nullptr;
    bool customCenterOfMass_ = false;
    Vector3 centerOfMassLocal_{0, 0, 0};
};

}  // namespace engine
