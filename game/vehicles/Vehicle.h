#pragma once
// A car or motorcycle the player can drive. The player switches it on (IsOn) and sits at
// PlayerLocation; the vehicle reads the driving controls every frame and, while on, turns them
// into steer angles, motor and brake torques on its wheel colliders. One class, split by subject:
//   Vehicle.cpp             data, start-up, the frame step (ground ray, overturn test, input,
//                           wheel models, engine sound)
//   Vehicle_Drive.cpp       the physics step: wheels, anti-roll bar, motorcycle lean
//   Vehicle_MeshCollider.cpp the invisible exact-mesh copy on layer 12 that bullets hit
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"

class ThirdPersonController;

enum class VehicleType { Car = 0, Motorcycle = 1 };

class Vehicle : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    VehicleType TypeOfVehicle = VehicleType::Car;  // car or motorcycle
    engine::Ref<engine::GameObject> SteeringWheel;  // steering wheel or handlebar model, optional
    float MaxVelocity = 60.f;            // m/s, speed limit
    float TorqueForce = 2000.f;          // N m per wheel at full throttle
    float BreakForce = 8000.f;           // N m per wheel while braking; a quarter holds a parked vehicle
    float Friction = 200.f;              // N m per wheel with no throttle, 0 at full throttle
    float AntiRoll = 50000.f;            // N per unit of travel difference, car anti-roll bar
    float WheelRotationVelocity = 5.f;   // per second, steering response rate
    float WheelAngleMax = 45.f;          // deg, steer angle at full input
    float MotocycleAngleMax = 30.f;      // deg, motorcycle lean at full input
    engine::Ref<engine::Transform> MotorcycleBodyPivot;  // motorcycle: detached ground-aligned frame
    engine::Ref<engine::Transform> MotorcycleRotZ;       // motorcycle: lean frame under the pivot
    engine::Ref<engine::Transform> PlayerLocation;       // the seat
    engine::Ref<engine::Transform> LeftHandPositionIK;   // limb targets while driving
    engine::Ref<engine::Transform> RightHandPositionIK;
    engine::Ref<engine::Transform> LeftFootPositionIK;
    engine::Ref<engine::Transform> RightFootPositionIK;
    bool AirControl = false;             // control torques from the driving input
    float InAirForce = 0.f;              // strength of the control torques
    engine::LayerMask WhatIsGround;      // layers of the ground ray and the overturn box
    engine::Ref<engine::Transform> CenterOfMassPosition;  // local position = centre of mass; ground ray origin
    std::vector<engine::Ref<engine::WheelCollider>> WheelColliders;  // front pair first
    std::vector<engine::Ref<engine::Transform>> Wheels;   // wheel models, one per wheel collider
    bool KillPlayerWhenHitsTooHard = false;  // kept for scene data; nothing reads it
    float VelocityToKillPLayer = 30.f;       // m/s; kept for scene data; nothing reads it
    engine::Ref<engine::Rigidbody> rb;   // the vehicle's own body (fetched at start)
    bool CheckOverturned = false;        // run the overturn test
    engine::Vector3 OverturnedCheckOfsset;  // m: x along right, y along up, z along forward
    engine::Vector3 OverturnedCheckScale;   // m, half extents of the overturn box
    bool IsOverturned = false;           // overturned and being righted
    bool IsOn = false;                   // the player drives it (set by the player only)
    bool OnFloor = false;                // the ground ray found ground this frame
    bool ControllRotation = false;       // motorcycle lean allowed (not on ground tagged "Loop")
    bool GenerateOnStart = false;        // build the mesh-collider copy at start
    engine::Ref<engine::GameObject> VehicleMesh;  // the body mesh the copy is made from
    // The engine loop: the object's own audio source when empty. Its pitch follows the speed.
    engine::Ref<engine::AudioSource> EngineSound;
    float EngineMinPitch = 0.7f;         // pitch standing still with the engine on
    float EngineMaxPitch = 2.0f;         // pitch at MaxVelocity

    // ---- Operations ------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void VehicleControl();
    void UpdateWheelsMeshes();
    void ControllMotorcycle();
    void AntiOverturned();
    void InputController();
    void Overturned();
    void UpdateMeshColliderCorrection();
    void GenerateMeshColliderCorrection();

    // Read-only views of the run-time state, for the overlay, the player and tests.
    float horizontal() const { return _horizontal; }
    float vertical() const { return _vertical; }
    bool braking() const { return _break; }
    float rotZ() const { return RotZ; }
    float smothSteeringWheel() const { return SmothSteeringWheel; }
    engine::MeshCollider* meshColliderCorrect() const { return MeshColliderCorrect.get(); }
    const engine::RaycastHit& groundHit() const { return hit; }

private:
    // Checks the references a step needs; warns once per missing piece and says whether to run.
    bool Has(const void* piece, const char* field, bool& warned) const;
    bool DriveReady();
    void EngineSoundControl();

    engine::Ref<ThirdPersonController> pl;
    float _horizontal = 0.f;  // -1 left .. 1 right
    float _vertical = 0.f;    // -1 reverse .. 1 forward
    bool _break = false;
    float RotZ = 0.f;                 // deg, current motorcycle lean
    float SmothRotZ = 0.f;            // unused
    float SmothSteeringWheel = 0.f;   // deg, smoothed steering-wheel angle
    float smoothYrotation = 0.f;      // unused
    engine::RaycastHit hit;           // last ground ray
    engine::Ref<engine::MeshCollider> MeshColliderCorrect;  // the exact-mesh copy's collider
    engine::Vector3 pos;              // scratch pose of the wheel being processed
    engine::Quaternion rot;
    bool warnedBody_ = false, warnedWheels_ = false, warnedPivot_ = false, warnedRotZ_ = false,
         warnedModels_ = false, warnedSuspension_ = false;
};
