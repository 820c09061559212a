// The physics step: the mesh-collider copy follows the body, then the car's anti-roll bar or the
// motorcycle's lean, then the wheels. Input and the ground ray come from the last frame step, so
// several physics steps in one frame drive with the same controls.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/scene/Time.h"
#include "game/vehicles/Vehicle.h"

using namespace engine;

void Vehicle::FixedUpdate() {
    UpdateMeshColliderCorrection();
    if (TypeOfVehicle == VehicleType::Motorcycle) {
        ControllMotorcycle();
    } else {
        AntiOverturned();
    }
    VehicleControl();
}

bool Vehicle::DriveReady() {
    if (!Has(rb.get(), "rb (a Rigidbody on the vehicle)", warnedBody_)) return false;
    size_t wheels = 0;
    for (const auto& w : WheelColliders) wheels += w ? 1 : 0;
    if (wheels < 2 || wheels != WheelColliders.size()) {
        if (!warnedWheels_) {
            warnedWheels_ = true;
            Diag::Warning(transform()->Path() + ": Vehicle.WheelColliders needs at least two wheel colliders, all set (has " +
                          std::to_string(wheels) + " of " + std::to_string(WheelColliders.size()) +
                          "); the wheels are not driven");
        }
        return false;
    }
    return true;
}

void Vehicle::VehicleControl() {
    if (!DriveReady()) return;
    const float step = Time::fixedDeltaTime();
    const Vector3 v = rb->velocity();
    if (v.magnitude() > MaxVelocity) rb->SetVelocity(v.normalized() * MaxVelocity);

    const float steerBlend = Mathf::Clamp01(WheelRotationVelocity * step);
    WheelCollider* front = WheelColliders[0].get();
    for (size_t i = 0; i < WheelColliders.size(); ++i) {
        WheelCollider& w = *WheelColliders[i];
        w.GetWorldPose(pos, rot);
        if (!IsOn) {
            // Parked: held by a quarter of the brake; steer and motor keep what they had.
            w.brakeTorque = BreakForce * 0.25f;
            continue;
        }
        w.brakeTorque = _break ? BreakForce : Friction - std::fabs(Friction * _vertical);
        // The motor follows the throttle back to 0 on release: a wheel left with its last torque
        // against the small rolling brake would accelerate a car nobody drives.
        w.motorTorque = _vertical * TorqueForce;
        if (TypeOfVehicle == VehicleType::Car) {
            if (i < 2) {
                // Back to centre four times faster than away from it.
                const float rate = std::fabs(_horizontal) > 0.2f ? WheelRotationVelocity : 4.f * WheelRotationVelocity;
                const float target = WheelAngleMax * _horizontal;
                w.steerAngle += (target - w.steerAngle) * Mathf::Clamp01(rate * step);
            }
        } else {
            // Every wheel writes the front wheel's angle from its own: the last one wins.
            front->steerAngle = w.steerAngle + (_horizontal * WheelAngleMax - w.steerAngle) * steerBlend;
        }
        if (Transform* model = SteeringWheel ? SteeringWheel->transform() : nullptr) {
            SmothSteeringWheel += (w.steerAngle - SmothSteeringWheel) * steerBlend;
            const Vector3 e = model->localEulerAngles();
            model->SetLocalEulerAngles({e.x, SmothSteeringWheel, e.z});
        }
    }

    if (AirControl && IsOn) {
        const Transform& t = *transform();
        rb->AddTorque(t.up() * (_horizontal * 100.f * InAirForce * 0.25f));
        rb->AddTorque(t.right() * (_vertical * 100.f * InAirForce));
    }
}

void Vehicle::AntiOverturned() {
    if (WheelColliders.size() < 2 || !WheelColliders[0] || !WheelColliders[1] || !rb) return;
    WheelCollider& w0 = *WheelColliders[0];
    WheelCollider& w1 = *WheelColliders[1];
    if (w0.suspensionDistance <= 0.f || w1.suspensionDistance <= 0.f) {
        // No travel to compare: the bar gives no force rather than dividing by zero.
        if (!warnedSuspension_) {
            warnedSuspension_ = true;
            Diag::Warning(transform()->Path() + ": Vehicle.WheelColliders[0..1]: suspensionDistance is 0; no anti-roll force");
        }
        return;
    }
    auto travelOf = [](WheelCollider& w, bool& grounded) {
        WheelHit h;
        grounded = w.GetGroundHit(h);
        if (!grounded) return 1.f;
        const float y = w.transform()->InverseTransformPoint(h.point).y;
        return (-y - w.radius) / w.suspensionDistance;
    };
    bool g0 = false, g1 = false;
    const float t0 = travelOf(w0, g0);
    const float t1 = travelOf(w1, g1);
    const float force = (t1 - t0) * AntiRoll;
    if (g1) rb->AddForceAtPosition(w1.transform()->up() * -force, w1.transform()->position());
    if (g0) rb->AddForceAtPosition(w0.transform()->up() * force, w0.transform()->position());
}

void Vehicle::ControllMotorcycle() {
    if (!IsOn || !rb) return;
    if (!Has(MotorcycleBodyPivot.get(), "MotorcycleBodyPivot", warnedPivot_) ||
        !Has(MotorcycleRotZ.get(), "MotorcycleRotZ", warnedRotZ_))
        return;
    const float step = Time::fixedDeltaTime();
    const float moving = rb->speed() > 1e-5f ? 1.f : 0.f;

    if (!ControllRotation) {
        RotZ = 0.f;
    } else {
        float target = 0.f, rate = 6.f;
        if (_vertical > 0.f && _horizontal != 0.f) {
            target = -moving * _horizontal * MotocycleAngleMax;
            rate = 8.f;
        } else if (_vertical < 0.f) {
            target = -0.5f * moving * _horizontal * MotocycleAngleMax;
            rate = 3.f;
        }
        float diff = Mathf::Repeat(target - RotZ, 360.f);
        if (diff > 180.f) diff -= 360.f;
        RotZ += diff * Mathf::Clamp01(rate * step);
    }
    MotorcycleRotZ->SetLocalEulerAngles({0.f, 0.f, RotZ});

    Transform& pivot = *MotorcycleBodyPivot;
    Transform& t = *transform();
    const Quaternion pr = pivot.rotation();
    if (OnFloor) {
        const Quaternion aligned = Quaternion::FromToRotation(pivot.up(), hit.normal) * pr;
        pivot.SetRotation(Quaternion::Slerp(pr, aligned, step * 5.f));
        pivot.SetPosition(hit.point);
    } else {
        const Quaternion aligned = Quaternion::FromToRotation(pivot.up(), Vector3::up()) * pr;
        pivot.SetRotation(Quaternion::Slerp(pr, aligned, step * 0.8f));
        pivot.SetPosition(t.position());
    }
    const Vector3 pe = pivot.eulerAngles();
    pivot.SetEulerAngles({pe.x, t.eulerAngles().y, pe.z});

    t.SetRotation(Quaternion::Slerp(t.rotation(), MotorcycleRotZ->rotation(), step * 3.f));

    if (OnFloor) {
        rb->angularDrag = 5.f;
        rb->constraints = RigidbodyConstraints::FreezeRotationZ;
    } else {
        rb->angularDrag = 1.f;
        rb->constraints = RigidbodyConstraints::None;
    }
}
