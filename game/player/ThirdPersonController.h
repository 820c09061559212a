#pragma once
// The component that owns the player's body: its state machine, rigid body, capsule and audio
// source sit on the same object, which carries the tag "Player". One class, split by subject:
//   ThirdPersonController.cpp             data, start-up, per-frame driver, physics step, death
//   ThirdPersonController_Locomotion.cpp  input, crouch, ground and wall tests, jump, roll, run,
//                                         Movement, Rotate, SlopeSlide, StepCorrect, root motion
//   ThirdPersonController_Footsteps.cpp   footsteps by ground tag
//   ThirdPersonController_Events.cpp      operations the clips and scene events call by name
//   ThirdPersonController_Weapons.cpp     switching, pickup, fire control, hand IK, gun clip events
//   ThirdPersonController_Vehicles.cpp    entering and driving vehicles, contact zones, the driving
//                                         IK, the foot-placement switch
//   ThirdPersonController_Punch.cpp       punches, enemy damage, the shake-and-reset of the camera
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"

class GameManagerAndUI;
class CamPivotController;
class AdvancedRagdollController;
class VelFootPlacement;
class Weapon;
class WeaponAimRotationCenter;
class Vehicle;

class ThirdPersonController : public engine::Component {
public:
    // One row of the footstep table: the clips that may sound on ground carrying this tag.
    struct FootstepAudios {
        std::string SurfaceTag;                                 // tag of a ground object
        std::vector<engine::AssetRef<engine::AudioClip>> AudioClips;  // one is picked at random per step
        FootstepAudios() { AudioClips.reserve(4); }
    };
    enum class SwitchDirection { Forward = 0, Backward = 1 };

    // ---- Scene data -----------------------------------------------------------------------
    engine::Ref<engine::Animator> anim;        // the body's state machine (the object's own, at start)
    float RotationSpeed = 3.f;                 // per second, rate of turning toward the desired direction
    float JumpForce = 2.5f;                    // jump impulse factor (x 200 N s along up)
    float AirInfluenceControll = 0.5f;         // steering strength while airborne
    bool CurvedMovement = true;                // unarmed walking pushes along the body's facing
    bool BodyInclination = true;               // lean into turns
    bool RootMotion = false;                   // unarmed ground locomotion from the clips' root motion
    float RootMotionSpeed = 1.f;               // multiplier of root-motion velocity
    bool RootMotionRotation = true;            // root motion also turns the body
    engine::Ref<engine::Transform> DirectionTransform;  // forward = desired movement direction (created at start)
    bool RagdollWhenDie = false;               // switch the ragdoll on at death
    bool SlowmotionWhenDie = false;            // slow time down at death
    engine::LayerMask WhatIsGround;            // layers of the ground, wall, step, slope, footstep and punch tests
    float GroundCheckRadious = 0.1f;           // m, half width and depth of the ground box
    float GroundCheckHeighOfsset = 0.f;        // m, box centre above the body's origin
    float GroundCheckSize = 1.f;               // m, half height of the ground box
    bool EnableStepCorrection = true;          // step climbing on
    float FootstepHeight = 0.55f;              // m, start height of the step probe
    float ForwardStepOffset = 0.3f;            // m, forward offset of the step probe and lift above a step
    float StepHeight = 0.05f;                  // m, shortens the step probe
    float MaxFootstepTime = 0.45f;             // s between footsteps at speed factor 1
    std::vector<FootstepAudios> FootstepAudioClips;  // footstep table, rows in order
    bool EnabledPunchAttacks = false;          // punching allowed
    engine::PrefabRef PunchCollisionParticle;  // spark spawned where a punch lands
    engine::LayerMask CrosshairHitMask;        // handed to every weapon when it starts
    engine::Ref<engine::GameObject> PivotWeapons;      // weapon pivot (follows the chest, aims with the camera)
    engine::Ref<WeaponAimRotationCenter> WeaponPositions;  // hand positions (the one on PivotWeapons, at start)
    std::vector<engine::Ref<Weapon>> Weapons;  // guns held in the hand; the index is the weapon's ID
    engine::Ref<Weapon> WeaponInUse;           // the gun in the hand, or none
    engine::Ref<engine::Transform> IKPositionRightHand;  // "Right Hand IK Target" (created at start)
    engine::Ref<engine::Transform> IKPositionLeftHand;   // "Left Hand IK Target" (created at start)
    engine::Ref<engine::Transform> HumanoidSpine;        // chest bone; the upper chest or chest when empty
    engine::Ref<Vehicle> VehicleInArea;        // vehicle whose entry area the player is in, or drives
    float Health = 100.f;                      // 0..100

    // State flags: the driver, the locomotion steps and the named operations set and clear them.
    bool IsDead = false;
    bool DisableAllMove = false;
    bool CanMove = false;
    bool IsMoving = false;
    bool IsRunning = false;
    bool IsCrouched = false;
    bool IsJumping = false;
    bool IsGrounded = true;
    bool IsAttacking = false;
    bool IsArmed = false;
    bool IsAiming = false;
    bool ToPickupWeapon = false;
    bool IsRolling = false;
    bool IsDriving = false;
    bool ToEnterVehicle = false;
    bool Shot = false;
    bool CanShoot = false;
    bool IsReloading = false;
    bool WallInFront = false;
    bool InverseKinematics = true;

    // Class-wide: the attackers tagged "Main SH" gathered this frame.
    static inline std::vector<engine::Ref<engine::GameObject>> enemiesByTag;

    bool IsSliding = false;        // standing on ground steeper than 45 deg
    engine::RaycastHit Step_Hit;   // result of the last step probe

    // ---- Operations ------------------------------------------------------------------------
    // The player of the loaded scene (refilled when the cached one is gone); null when none.
    static ThirdPersonController* Instance();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnAnimatorMove() override;

    // Locomotion pieces (ThirdPersonController_Locomotion.cpp).
    void Movement();
    void SlopeSlide();
    void StepCorrect();
    void Rotate();
    void FootstepsTimer();

    // Called by name from clips, scene events and scheduled operations.
    void DisableLocomotion();
    void DisableLocomotionForTime(float time);
    void EnableMove();
    void move();
    void nomove();
    void ik();
    void noik();
    void roll();
    void rollout();
    void _disablejump();
    void _disableroll();

    // ---- Weapon handling (ThirdPersonController_Weapons.cpp) -------------------------------
    void WeaponControl();       // frame step: armed flag from WeaponID
    void PickUpWeapons();       // frame step: the camera ray finds guns lying on layer 14
    void WeaponIKControl();     // frame step: pivot on the chest aiming with the camera, hand targets
    void ArmedInputs();         // step of Inputs: aim toggle, fire control, aim cancel, reload start
    void WeaponSwitchInputs();  // step of Inputs: scroll wheel and next/previous buttons
    void SwitchWeapons(SwitchDirection Direction);
    void _NextWeapon();
    void _PreviousWeapon();
    void PullWeaponTrigger();
    void reload();              // clip events of the gun clips
    void bulletcasing();
    void WeaponRecoil();
    void OnAnimatorIK(int layerIndex) override;
    int weaponID() const { return WeaponID; }  // -1 = unarmed
    float weightIK() const { return WeightIK; }

    // ---- Punches and enemy damage (ThirdPersonController_Punch.cpp) --------------------------
    void PunchAttack();         // start a punch: trigger "punch" on the ground, unarmed
    void uppunch();             // clip events at the moment of impact
    void Rpunch();
    void Lpunch();
    // Lowers an enemy's health bar by getDamge and kills it when empty. isRay == 1 takes the enemy
    // from the ray hit, anything else from the contact (col may be null in the ray form).
    void EnamyHealthStatus(int isRay, const engine::RaycastHit& getHit, const engine::Collision* col, float getDamge);
    void CheckEnemyLength2Call(const std::string& getClonName);
    engine::Routine CheckEnemyLength(std::string getClonName);
    void CameraShakeAndReset();
    engine::Routine ShakeAndReset();

    static constexpr float kAttackTime = 0.7f;  // s that one punch keeps IsAttacking set

    // ---- Vehicles, contact zones and foot placement (ThirdPersonController_Vehicles.cpp) -----
    void DriveControl();
    engine::Routine DisableVehicleSounds();
    void FootPlacementIKController();
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    AdvancedRagdollController* ragdoll() const;
    VelFootPlacement* footPlacement() const;
    int exitTicks() const { return ticks; }

    // Read-only views of the run-time state, for the overlay and tests.
    float velocityMultiplier() const { return VelocityMultiplier; }
    float horizontalX() const { return HorizontalX; }
    float verticalY() const { return VerticalY; }
    float bodyRotation() const { return BodyRotation; }
    float groundAngle() const { return GroundAngle; }
    float slidingVelocity() const { return SlidingVelocity; }
    bool adjustHeight() const { return AdjustHeight; }
    float isArmedWeight() const { return IsArmedWeight; }
    float currentFootstep() const { return currentFootstepTime; }
    engine::Quaternion desiredCameraRotation() const { return DesiredCameraRotation; }

private:
    // The driver's steps.
    void Inputs();
    void DeadBranch();
    void EnemyTagCheck();
    void DeathTrigger();
    // The locomotion pieces of Inputs, in their order.
    void MovementInput();
    void CrouchInput();
    void GroundCheck();
    void WallCheck();
    void JumpInput();
    void RollInput();
    void RunInput();
    // Level speed (m/s at speed factor 1); 0 without a level manager.
    float LevelSpeed() const;
    bool LevelIsMobile() const;
    void SetArmedLayerWeight(float weight);
    engine::Vector3 DirectionForward() const;

    static inline engine::Ref<ThirdPersonController> instance;

    engine::Ref<GameManagerAndUI> Game;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Camera> MyCamera;
    engine::Ref<CamPivotController> MyPivotCamera;
    engine::Ref<AdvancedRagdollController> advancedRagdollController;
    engine::Ref<VelFootPlacement> FootPlacerIK;
    int ticks = 0;
    float VelocityMultiplier = 0.f;   // speed factor: 0 standing, ~0.5 walking, ~1..1.5 running
    float VerticalY = 0.f;            // -1..1, movement input forward/back
    float HorizontalX = 0.f;          // -1..1, movement input right/left
    float BodyRotation = 0.f;         // smoothed lean
    engine::Vector3 DesiredDirection; // (HorizontalX, 0, VerticalY)
    engine::Quaternion DesiredCameraRotation;  // the camera's yaw
    float currentFootstepTime = 0.f;  // s, footstep timer
    engine::Ref<engine::AudioSource> AudioS;
    float currenttimetodisable_isattacking = 0.f;  // s since the current attack began
    int WeaponID = -1;                // -1 = unarmed
    float IsArmedWeight = 0.f;        // 0..1, weight of animation layer 1
    float WeightIK = 0.f;             // 0..1, hand IK and look-at weight
    engine::LayerMask WeaponLayer;    // layers seen by the pickup ray
    float SlidingVelocity = 0.f;      // m/s, vertical speed gathered while sliding
    float GroundAngle = 0.f;          // deg between world up and the ground normal
    bool AdjustHeight = false;        // a step lift is in progress
    unsigned weaponWarned_ = 0;       // weapon handling: one diagnostic per kind of bad data
    // Punches: the fire-button start and the attack timer (steps of Inputs), one strike.
    void PunchInputs();
    void PunchStrike(const char* logLine, float lunge, int bone, float kick, float damage);
    unsigned punchWarned_ = 0;  // one diagnostic per kind of bad data met by the punches
    // Vehicles: the steps that had to skip for a vehicle missing a seat or a limb target.
    void DrivingIK();
    void ContactZone(engine::GameObject* other);
    void ObjectiveContact(engine::GameObject* other);
    bool warnedNoSeat_ = false, warnedNoLimbTarget_ = false;
};
