/*
 * Exposes the wheel's settings to reflection, evaluates tyre grip and reports the wheel's state.
 * No suspension or tyre force is worked out here: enabling a wheel hands it to the PhysicsWorld,
 * and disabling takes it out. Ground contact, pose and rpm are read from sim_, which sim() also
 * gives out by writable reference.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_RECORD(JointSpring, "JointSpring") {
    r.Field("spring", &JointSpring::spring);
    r.Field("damper", &JointSpring::damper);
    r.Field("targetPosition", &JointSpring::targetPosition);
}

BRAWLER_RECORD(WheelFrictionCurve, "WheelFrictionCurve") {
    r.Field("extremumSlip", &WheelFrictionCurve::extremumSlip);
    r.Field("extremumValue", &WheelFrictionCurve::extremumValue);
    r.Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    r.Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    r.Field("stiffness", &WheelFrictionCurve::stiffness);
}

BRAWLER_COMPONENT(WheelCollider, Component) {
    r.Field("center", &WheelCollider::center);
    r.Field("radius", &WheelCollider::radius);
    r.Field("suspensionDistance", &WheelCollider::suspensionDistance);
    r.Field("suspensionSpring", &WheelCollider::suspensionSpring);
    r.Field("mass", &WheelCollider::mass);
    r.Field("wheelDampingRate", &WheelCollider::wheelDampingRate);
    r.Field("forwardFriction", &WheelCollider::forwardFriction);
    r.Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    r.Field("motorTorque", &WheelCollider::motorTorque);
    r.Field("brakeTorque", &WheelCollider::brakeTorque);
    r.Field("steerAngle", &WheelCollider::steerAngle);
    r.Method("ApplyTuning", &WheelCollider::ApplyTuning);
}

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    // These floors keep both divisions below away from zero, even when the slips are 0 or the
    // asymptote lies before the extremum.
    float es = std::max(1e-4f, extremumSlip);
    float as = std::max(es + 1e-4f, asymptoteSlip);
    if (s <= es) {
        // Rises from 0 with a smooth top at the extremum.
        float t = s / es;
        // With the default curve, slip 0.2 gives t = 0.5 and a grip of 0.75. stiffness plays no
        // part in the result.
        return extremumValue * t * (2.f - t);
    }
    if (s >= as) return asymptoteValue;
    float t = (s - es) / (as - es);
    // Smoothstep is flat at both ends, so the fall joins the peak and the asymptote without a
    // kink; default slip 0.6 gives 0.75.
    float smooth = t * t * (3.f - 2.f * t);
    return extremumValue + (asymptoteValue - extremumValue) * smooth;
}

WheelCollider::~WheelCollider() = default;

void WheelCollider::OnEnable() { physics_detail::PhysicsWorld::Get().AddWheel(this); }

void WheelCollider::OnDisable() {
    // Existing() can yield null, and then there is no world to leave.
    if (auto* w = physics_detail::PhysicsWorld::Existing()) w->RemoveWheel(this);
    // A disabled wheel thus reports no ground hit; the rest of sim_ keeps its last values.
    sim_.grounded = false;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!sim_.grounded) {
        // Clears what a reused hit held from an earlier call.
        hit = {};
        return false;
    }
    hit = sim_.hit;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = *transform();
    // Until hasPose is set the wheel is shown fully extended, with a negative distance taken as 0.
    float travel = sim_.hasPose ? sim_.travel : std::max(0.f, suspensionDistance);
    position = t.TransformPoint(center) - t.up() * travel;
    // The rightmost turn acts first: spin about the axle, then steer, then the object's rotation.
    // Swapping the first two would make the steering axis roll with the wheel.
    rotation = t.rotation() * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
               Quaternion::AngleAxis(sim_.spinAngle, Vector3::right());
}

// For example, 10 rad/s is about 95.5 rpm.
float WheelCollider::rpm() const { return sim_.angularVelocity * 60.f / (2.f * Mathf::PI); }

Rigidbody* WheelCollider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void WheelCollider::ApplyTuning(const std::string& name) {
    const auto& tunings = PhysicsSettings::Current().wheelTunings;
    auto it = tunings.find(name);
    if (it == tunings.end()) {
        Diag::Error("wheel collider on '" + transform()->Path() + "': no wheel tuning named '" + name +
                    "' in the physics settings; its values are kept");
        return;
    }
    // center, torques and steerAngle are left as they were.
    const WheelTuning& t = it->second;
    radius = t.radius;
    suspensionDistance = t.suspensionDistance;
    suspensionSpring = t.suspensionSpring;
    mass = t.mass;
    wheelDampingRate = t.wheelDampingRate;
    forwardFriction = t.forwardFriction;
    sidewaysFriction = t.sidewaysFriction;
}

}  // namespace engine
