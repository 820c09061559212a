// Data, start-up and the frame step: ground ray, overturn test, driving input, wheel models and
// the engine sound.
#include "game/vehicles/Vehicle.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "game/input/VelInput.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_ENUM(VehicleType, "VehicleType", {{"Car", 0}, {"Motorcycle", 1}});

BRAWLER_COMPONENT(Vehicle, Component) {
    r.Field("TypeOfVehicle", &Vehicle::TypeOfVehicle);
    r.Field("SteeringWheel", &Vehicle::SteeringWheel);
    r.Field("MaxVelocity", &Vehicle::MaxVelocity);
    r.Field("TorqueForce", &Vehicle::TorqueForce);
    r.Field("BreakForce", &Vehicle::BreakForce);
    r.Field("Friction", &Vehicle::Friction);
    r.Field("AntiRoll", &Vehicle::AntiRoll);
    r.Field("WheelRotationVelocity", &Vehicle::WheelRotationVelocity);
    r.Field("WheelAngleMax", &Vehicle::WheelAngleMax);
    r.Field("MotocycleAngleMax", &Vehicle::MotocycleAngleMax);
    r.Field("MotorcycleBodyPivot", &Vehicle::MotorcycleBodyPivot);
    r.Field("MotorcycleRotZ", &Vehicle::MotorcycleRotZ);
    r.Field("PlayerLocation", &Vehicle::PlayerLocation);
    r.Field("LeftHandPositionIK", &Vehicle::LeftHandPositionIK);
    r.Field("RightHandPositionIK", &Vehicle::RightHandPositionIK);
    r.Field("LeftFootPositionIK", &Vehicle::LeftFootPositionIK);
    r.Field("RightFootPositionIK", &Vehicle::RightFootPositionIK);
    r.Field("AirControl", &Vehicle::AirControl);
    r.Field("InAirForce", &Vehicle::InAirForce);
    r.Field("WhatIsGround", &Vehicle::WhatIsGround);
    r.Field("CenterOfMassPosition", &Vehicle::CenterOfMassPosition);
    r.Field("WheelColliders", &Vehicle::WheelColliders);
    r.Field("Wheels", &Vehicle::Wheels);
    r.Field("KillPlayerWhenHitsTooHard", &Vehicle::KillPlayerWhenHitsTooHard);
    r.Field("VelocityToKillPLayer", &Vehicle::VelocityToKillPLayer);
    r.Field("rb", &Vehicle::rb);
    r.Field("CheckOverturned", &Vehicle::CheckOverturned);
    r.Field("OverturnedCheckOfsset", &Vehicle::OverturnedCheckOfsset);
    r.Field("OverturnedCheckScale", &Vehicle::OverturnedCheckScale);
    r.Field("IsOverturned", &Vehicle::IsOverturned);
    r.Field("IsOn", &Vehicle::IsOn);
    r.Field("OnFloor", &Vehicle::OnFloor);
    r.Field("ControllRotation", &Vehicle::ControllRotation);
    r.Field("GenerateOnStart", &Vehicle::GenerateOnStart);
    r.Field("VehicleMesh", &Vehicle::VehicleMesh);
    r.Field("EngineSound", &Vehicle::EngineSound);
    r.Field("EngineMinPitch", &Vehicle::EngineMinPitch);
    r.Field("EngineMaxPitch", &Vehicle::EngineMaxPitch);

    r.Method("VehicleControl", &Vehicle::VehicleControl);
    r.Method("UpdateWheelsMeshes", &Vehicle::UpdateWheelsMeshes);
    r.Method("ControllMotorcycle", &Vehicle::ControllMotorcycle);
    r.Method("AntiOverturned", &Vehicle::AntiOverturned);
    r.Method("InputController", &Vehicle::InputController);
    r.Method("Overturned", &Vehicle::Overturned);
    r.Method("UpdateMeshColliderCorrection", &Vehicle::UpdateMeshColliderCorrection);
    r.Method("GenerateMeshColliderCorrection", &Vehicle::GenerateMeshColliderCorrection);
}

namespace {

// The turn that stands a frame upright again, eased by t (linear quaternion interpolation).
Quaternion TowardUpright(const Transform& t, float fraction) {
    const Quaternion now = t.rotation();
    // The correction stands left of the current rotation, so it acts in world space: it tips the
    // frame's up onto world up by the shortest turn and adds no other turn of its own.
    const Quaternion upright = Quaternion::FromToRotation(t.up(), Vector3::up()) * now;
    return Quaternion::Lerp(now, upright, fraction);
}

}  // namespace

// The caller owns the warned flag, so keeping one flag per field gives one log line per missing
// field, however often the step is tried. False tells the caller to skip the step.
bool Vehicle::Has(const void* piece, const char* field, bool& warned) const {
    if (piece) return true;
    if (!warned) {
        warned = true;
        Diag::Warning(transform()->Path() + ": Vehicle." + field + " is not set; that step is skipped");
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void Vehicle::Start() {
    pl = FindObjectOfType<ThirdPersonController>();
    if (MeshColliderCorrect) MeshColliderCorrect->transform()->SetParent(nullptr);
    // Replaces whatever rb was set to before, and leaves it null when the object has no Rigidbody;
    // the next line and the engine sound both check for that.
    rb = GetComponent<Rigidbody>();
    // The marker's local position is relative to its own parent, which matches the body's frame
    // when the marker is a direct child of the vehicle.
    if (rb && CenterOfMassPosition) rb->SetCenterOfMass(CenterOfMassPosition->localPosition());
    // Once detached, the pivot no longer follows the vehicle through the hierarchy, so its pose
    // has to be set by code.
    if (TypeOfVehicle == VehicleType::Motorcycle && MotorcycleBodyPivot) MotorcycleBodyPivot->SetParent(nullptr);
    // An assigned source wins; the one on this object is only the fallback.
    if (!EngineSound) EngineSound = GetComponent<AudioSource>();
    if (EngineSound) {
        EngineSound->loop = true;
        EngineSound->pitch = EngineMinPitch;
    }
    if (GenerateOnStart) GenerateMeshColliderCorrection();
}

// ---------------------------------------------------------------------------------------------
// Frame step

void Vehicle::Update() {
    const float dt = Time::deltaTime();
    Transform& t = *transform();
    const Vector3 origin = CenterOfMassPosition ? CenterOfMassPosition->position() : t.position();
    // Cleared first so that a miss does not leave the previous frame's ground in the member.
    hit = RaycastHit{};
    // The ray follows the vehicle's own down, not the world's. A vehicle lying on its roof casts
    // toward the sky and so normally counts as airborne, which starts the righting below.
    if (Physics::Raycast(origin, -t.up(), hit, 5.f, WhatIsGround)) {
        OnFloor = true;
        // Ground tagged "Loop" turns ControllRotation off; other ground, and being airborne, turn
        // it on.
        ControllRotation = !(hit.gameObject && hit.gameObject->CompareTag("Loop"));
    } else {
        ControllRotation = true;
        // The fraction is taken of the remaining tilt each frame: a dt of 0.02 gives 0.004, so
        // roughly 18% of the tilt goes in a second and the motion slows as it nears upright.
        t.SetRotation(TowardUpright(t, dt * 0.2f));
        OnFloor = false;
    }
    // Runs after the ground ray and may turn the vehicle a second time in the same frame, when it
    // is both airborne and overturned.
    Overturned();
    InputController();
    UpdateWheelsMeshes();
    EngineSoundControl();
}

// Reads the controls whether or not IsOn is set, so code that uses these values has to check that
// itself.
void Vehicle::InputController() {
    _horizontal = VelInput::GetAxis(VelInput::Axis::MoveHorizontal);
    _vertical = VelInput::GetAxis(VelInput::Axis::MoveVertical);
    // The button replaces the axis value rather than adding to it, so it gives full forward even
    // while the stick is pulled back.
    if (VelInput::GetButton(VelInput::Buttons::JumpButton)) _vertical = 1.f;
    _break = VelInput::GetButton(VelInput::Buttons::NextWeaponButton) || Input::GetKey(KeyCode::Space);
}

// Collider i drives model i, so both lists must keep the same order. The loop ends at the shorter
// list, and an empty slot on either side skips that pair without shifting the ones after it.
void Vehicle::UpdateWheelsMeshes() {
    const size_t n = WheelColliders.size();
    if (Wheels.size() < n && !warnedModels_) {
        warnedModels_ = true;
        Diag::Warning(transform()->Path() + ": Vehicle.Wheels has " + std::to_string(Wheels.size()) +
                      " models for " + std::to_string(n) + " wheel colliders; the extra wheels show no model");
    }
    for (size_t i = 0; i < n && i < Wheels.size(); ++i) {
        WheelCollider* w = WheelColliders[i].get();
        Transform* model = Wheels[i].get();
        if (!w || !model) continue;
        w->GetWorldPose(pos, rot);
        model->SetPositionAndRotation(pos, rot);
    }
}

// Sets the flag when the vehicle is rolled past 45 degrees and the box touches ground, and clears
// it only when the roll is back within 45. In between, the flag holds and the righting goes on.
// With CheckOverturned off, the flag keeps its last value.
void Vehicle::Overturned() {
    if (!CheckOverturned) return;
    Transform& t = *transform();
    // Euler angles can come as 0..360, and DeltaAngle makes them signed: 330 becomes -30 and
    // counts as upright enough, while 200 becomes -160 and does not.
    const float roll = Mathf::DeltaAngle(0.f, t.eulerAngles().z);
    if (roll >= -45.f && roll <= 45.f) {
        IsOverturned = false;
        return;
    }
    // Only a rolled vehicle needs the box: the query is the dearest part of the test.
    const Vector3 centre = t.position() + t.up() * OverturnedCheckOfsset.y + t.right() * OverturnedCheckOfsset.x +
                           t.forward() * OverturnedCheckOfsset.z;
    // A rolled vehicle that touches nothing is left alone unless it was already overturned; then
    // it keeps turning even after the box has lifted off the ground.
    if (Physics::CheckBox(centre, OverturnedCheckScale, t.rotation(), WhatIsGround)) IsOverturned = true;
    else if (!IsOverturned) return;
    t.SetRotation(TowardUpright(t, Time::deltaTime() * 0.3f));
}

// Starts or stops the loop only when the playing state differs from IsOn, so the sound is not
// restarted every frame.
void Vehicle::EngineSoundControl() {
    AudioSource* s = EngineSound.get();
    if (!s) return;
    if (!IsOn) {
        if (s->isPlaying()) s->Stop();
        return;
    }
    if (!s->isPlaying()) s->Play();
    const float speed = rb ? rb->speed() : 0.f;
    // Half of MaxVelocity puts the pitch midway between the two limits, and speeds above it stay
    // at EngineMaxPitch. A MaxVelocity of zero avoids the division and leaves the minimum pitch,
    // as does a missing body.
    const float share = MaxVelocity > 0.f ? Mathf::Clamp01(speed / MaxVelocity) : 0.f;
    s->pitch = Mathf::Lerp(EngineMinPitch, EngineMaxPitch, share);
}
