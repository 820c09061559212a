#pragma once
// A wheel of a vehicle: a ray-cast suspension on the nearest rigid body above it, with tyre
// friction from slip curves, motor and brake torque and a steer angle. The wheel hangs along
// the object's down axis from its position (plus center): fully compressed there, fully
// extended suspensionDistance lower.
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

class WheelCollider : public Component {
public:
    Vector3 center{0, 0, 0};          // m, object space: top of the suspension travel
    float radius = 0.5f;              // m, > 0
    float suspensionDistance = 0.3f;  // m, travel, >= 0
    JointSpring suspensionSpring;
    float mass = 20.0f;               // kg, wheel mass (spin inertia)
    float wheelDampingRate = 0.25f;   // N*m*s/rad, free-spin damping
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0;            // N*m, + drives forward
    float brakeTorque = 0;            // N*m, >= 0
    float steerAngle = 0;             // deg about the object's up axis, + turns right

    ~WheelCollider() override;

    bool isGrounded() const { return sim_.grounded; }
    // False (and an empty hit) while in the air.
    bool GetGroundHit(WheelHit& hit) const;
    // World pose of the wheel: its centre on the suspension and its rotation with steer and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    float rpm() const;                 // revolutions per minute
    Rigidbody* attachedRigidbody() const;
    // Copies a tuning from the project's physics settings ("car", "motorcycle").
    void ApplyTuning(const std::string& name);

    // Engine bookkeeping.
    void OnEnable() override;
    void OnDisable() override;
    struct SimState {
        bool grounded = false;
        WheelHit hit;
        float compression = 0;      // m, 0 = fully extended
        float travel = 0;           // m from the top of the travel to the wheel centre
        float angularVelocity = 0;  // rad/s
        float spinAngle = 0;        // deg
        bool hasPose = false;
    };
    SimState& sim() { return sim_; }
    const SimState& sim() const { return sim_; }
    bool registered = false;

private:
    SimState sim_;
};

}  // namespace engine
