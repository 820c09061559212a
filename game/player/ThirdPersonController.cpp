// Data, start-up, the per-frame driver, the physics step and death.
#include "game/player/ThirdPersonController.h"

#include "engine/animation/AnimatorHash.h"
#include "engine/core/Log.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/camera/CamPivotController.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/AdvancedRagdollController.h"
#include "game/player/VelFootPlacement.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponAimRotationCenter.h"

namespace {
// Animator parameters set every frame go by id, hashed when this file is compiled.
consteval int Param(std::string_view name) { return engine::AnimatorStringToHash(name); }
}  // namespace

using namespace engine;

using TPC = ThirdPersonController;

BRAWLER_RECORD(ThirdPersonController::FootstepAudios, "FootstepAudios") {
    r.Field("SurfaceTag", &TPC::FootstepAudios::SurfaceTag);
    r.Field("AudioClips", &TPC::FootstepAudios::AudioClips);
}
BRAWLER_ENUM(ThirdPersonController::SwitchDirection, "SwitchDirection", {{"Forward", 0}, {"Backward", 1}});

BRAWLER_COMPONENT(ThirdPersonController, Component) {
    r.Field("anim", &TPC::anim);
    r.Field("RotationSpeed", &TPC::RotationSpeed);
    r.Field("JumpForce", &TPC::JumpForce);
    r.Field("AirInfluenceControll", &TPC::AirInfluenceControll);
    r.Field("CurvedMovement", &TPC::CurvedMovement);
    r.Field("BodyInclination", &TPC::BodyInclination);
    r.Field("RootMotion", &TPC::RootMotion);
    r.Field("RootMotionSpeed", &TPC::RootMotionSpeed);
    r.Field("RootMotionRotation", &TPC::RootMotionRotation);
    r.Field("DirectionTransform", &TPC::DirectionTransform);
    r.Field("RagdollWhenDie", &TPC::RagdollWhenDie);
    r.Field("SlowmotionWhenDie", &TPC::SlowmotionWhenDie);
    r.Field("WhatIsGround", &TPC::WhatIsGround);
    r.Field("GroundCheckRadious", &TPC::GroundCheckRadious);
    r.Field("GroundCheckHeighOfsset", &TPC::GroundCheckHeighOfsset);
    r.Field("GroundCheckSize", &TPC::GroundCheckSize);
    r.Field("EnableStepCorrection", &TPC::EnableStepCorrection);
    r.Field("FootstepHeight", &TPC::FootstepHeight);
    r.Field("ForwardStepOffset", &TPC::ForwardStepOffset);
    r.Field("StepHeight", &TPC::StepHeight);
    r.Field("MaxFootstepTime", &TPC::MaxFootstepTime);
    r.Field("FootstepAudioClips", &TPC::FootstepAudioClips);
    r.Field("EnabledPunchAttacks", &TPC::EnabledPunchAttacks);
    r.Field("PunchCollisionParticle", &TPC::PunchCollisionParticle);
    r.Field("CrosshairHitMask", &TPC::CrosshairHitMask);
    r.Field("PivotWeapons", &TPC::PivotWeapons);
    r.Field("WeaponPositions", &TPC::WeaponPositions);
    r.Field("Weapons", &TPC::Weapons);
    r.Field("WeaponInUse", &TPC::WeaponInUse);
    r.Field("IKPositionRightHand", &TPC::IKPositionRightHand);
    r.Field("IKPositionLeftHand", &TPC::IKPositionLeftHand);
    r.Field("HumanoidSpine", &TPC::HumanoidSpine);
    r.Field("VehicleInArea", &TPC::VehicleInArea);
    r.Field("Health", &TPC::Health);
    r.Field("IsDead", &TPC::IsDead);
    r.Field("DisableAllMove", &TPC::DisableAllMove);
    r.Field("CanMove", &TPC::CanMove);
    r.Field("IsMoving", &TPC::IsMoving);
    r.Field("IsRunning", &TPC::IsRunning);
    r.Field("IsCrouched", &TPC::IsCrouched);
    r.Field("IsJumping", &TPC::IsJumping);
    r.Field("IsGrounded", &TPC::IsGrounded);
    r.Field("IsAttacking", &TPC::IsAttacking);
    r.Field("IsArmed", &TPC::IsArmed);
    r.Field("IsAiming", &TPC::IsAiming);
    r.Field("ToPickupWeapon", &TPC::ToPickupWeapon);
    r.Field("IsRolling", &TPC::IsRolling);
    r.Field("IsDriving", &TPC::IsDriving);
    r.Field("ToEnterVehicle", &TPC::ToEnterVehicle);
    r.Field("Shot", &TPC::Shot);
    r.Field("CanShoot", &TPC::CanShoot);
    r.Field("IsReloading", &TPC::IsReloading);
    r.Field("WallInFront", &TPC::WallInFront);
    r.Field("InverseKinematics", &TPC::InverseKinematics);
    r.Field("IsSliding", &TPC::IsSliding);

    r.Method("DisableLocomotion", &TPC::DisableLocomotion);
    r.Method("DisableLocomotionForTime", &TPC::DisableLocomotionForTime);
    r.Method("EnableMove", &TPC::EnableMove);
    r.Method("move", &TPC::move);
    r.Method("nomove", &TPC::nomove);
    r.Method("ik", &TPC::ik);
    r.Method("noik", &TPC::noik);
    r.Method("roll", &TPC::roll);
    r.Method("rollout", &TPC::rollout);
    r.Method("_disablejump", &TPC::_disablejump);
    r.Method("_disableroll", &TPC::_disableroll);
    // Weapon handling: clip events and scene-bound operations.
    r.Method("_NextWeapon", &TPC::_NextWeapon);
    r.Method("_PreviousWeapon", &TPC::_PreviousWeapon);
    r.Method("PullWeaponTrigger", &TPC::PullWeaponTrigger);
    r.Method("reload", &TPC::reload);
    r.Method("bulletcasing", &TPC::bulletcasing);
    r.Method("WeaponRecoil", &TPC::WeaponRecoil);
    // Punches: clip events, the bullets' shake request, the vehicle hits' enemy-count hook.
    r.Method("PunchAttack", &TPC::PunchAttack);
    r.Method("uppunch", &TPC::uppunch);
    r.Method("Rpunch", &TPC::Rpunch);
    r.Method("Lpunch", &TPC::Lpunch);
    r.Method("CameraShakeAndReset", &TPC::CameraShakeAndReset);
    r.Method("CheckEnemyLength2Call", &TPC::CheckEnemyLength2Call);
}

// Searches on first use and again whenever the stored reference is empty. The result is null if
// the search finds no controller, so callers have to allow for that.
ThirdPersonController* ThirdPersonController::Instance() {
    if (!instance) instance = FindObjectOfType<ThirdPersonController>();
    return instance.get();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void ThirdPersonController::Start() {
    ticks = 7;
    Game = FindObjectOfType<GameManagerAndUI>();
    anim = GetComponent<Animator>();
    rb = GetComponent<Rigidbody>();
    AudioS = GetComponent<AudioSource>();
    // The weapon pivot is optional: without one, WeaponPositions is null and no warning is given.
    WeaponPositions = PivotWeapons ? PivotWeapons->GetComponent<WeaponAimRotationCenter>() : nullptr;
    WeaponID = -1;
    WeaponLayer = LayerMask::GetMask({"Default", "Terrain", "Vehicle Mesh Collider", "Walls", "Weapon"});
    // WeaponInUse is also a reflected field, so clearing it here drops whatever the scene data put
    // there and the player starts with no weapon in use.
    WeaponInUse = nullptr;
    const auto& cameras = Camera::allCameras();
    // The first camera in the list is taken. The test is needed because front() on an empty list
    // is undefined.
    MyCamera = cameras.empty() ? nullptr : cameras.front();
    MyPivotCamera = FindObjectOfType<CamPivotController>();

    const std::string me = transform()->Path();
    // A level without these is malformed; say which part is missing once, then run on what is there.
    if (!Game) Diag::Warning(me + ": ThirdPersonController.Game: no GameManagerAndUI in the scene (level speed 0)");
    if (!anim) Diag::Warning(me + ": ThirdPersonController.anim: the object has no Animator");
    if (!rb) Diag::Warning(me + ": ThirdPersonController.rb: the object has no Rigidbody");
    if (!MyCamera) Diag::Warning(me + ": ThirdPersonController.MyCamera: no enabled camera");

    // A spine set in the scene is kept. Otherwise the upper chest is preferred and the chest is
    // the fallback, since a humanoid rig may have no upper chest bone; with neither, HumanoidSpine
    // stays null.
    if (!HumanoidSpine && anim) {
        Transform* spine = anim->GetBoneTransform(HumanBodyBones::UpperChest);
        if (!spine) spine = anim->GetBoneTransform(HumanBodyBones::Chest);
        HumanoidSpine = spine;
    }
    // This component and the foot placer are optional and bring no warning when absent, so code
    // that uses them has to test for null, as DeathTrigger does.
    advancedRagdollController = GetComponent<AdvancedRagdollController>();
    FootPlacerIK = GetComponent<VelFootPlacement>();

    // Listed weapons start hidden. Their collider is switched off separately, so a weapon that is
    // shown again later does not start colliding until something enables it. Empty entries are
    // allowed and skipped.
    for (Ref<Weapon>& w : Weapons) {
        if (!w) continue;
        GameObject* go = w->gameObject();
        go->SetLayer(0);
        if (Collider* c = go->GetComponent<Collider>()) c->SetEnabled(false);
        go->SetActive(false);
    }

    // Makes an empty child object at the player's position. As a child it moves with the player
    // until something places it, and hideAndDontSave keeps it out of the saved scene.
    auto helper = [this](const char* name) {
        GameObject* go = GameObject::Create(name, transform());
        go->hideAndDontSave = true;
        go->transform()->SetPosition(transform()->position());
        return go->transform();
    };
    // These three are reflected fields too, and the new objects replace any references loaded from
    // the scene.
    DirectionTransform = helper("Direction Transform");
    IKPositionLeftHand = helper("Left Hand IK Target");
    IKPositionRightHand = helper("Right Hand IK Target");
}

// ---------------------------------------------------------------------------------------------
// Per-frame driver

void ThirdPersonController::Update() {
    // Stands before the death test, so the enemy list is still refreshed while the player is dead.
    EnemyTagCheck();
    // IsDead is set inside Inputs below, so the frame of death still runs the remaining living
    // steps and DeadBranch takes over from the next Update.
    if (IsDead) {
        DeadBranch();
        return;
    }
    if (!DisableAllMove) {
        Inputs();
        Rotate();
        FootstepsTimer();
        WeaponControl();
        DriveControl();
        PickUpWeapons();
        WeaponIKControl();
        FootPlacementIKController();
    } else {
        // The weapon steps are skipped in this branch, so both weights are cleared here; otherwise
        // the last values would keep the arms in a weapon pose.
        SetArmedLayerWeight(0.f);
        WeightIK = 0.f;
    }
}

void ThirdPersonController::EnemyTagCheck() {
    // The switch is class-wide and is not reset here, so the search repeats every frame for as
    // long as other code leaves it at 1.
    if (GameManagerAndUI::isEnmyTagChek != 1) return;
    // The list is rebuilt from nothing each time, so enemies that are gone drop out and none is
    // entered twice by repeated searches.
    enemiesByTag.clear();
    Transform* parent = Game && Game->enmiesOnly ? Game->enmiesOnly->transform() : nullptr;
    for (GameObject* go : FindGameObjectsWithTag("Main SH")) {
        enemiesByTag.emplace_back(go);
        // Only enemies under a different parent are moved, so a repeated search does not reparent
        // them again. Without Game or enmiesOnly, parent is null: the enemies are listed but stay
        // where they are.
        if (parent && go->transform()->parent() != parent) go->transform()->SetParent(parent);
    }
}

void ThirdPersonController::DeadBranch() {
    // This method runs on every frame after death, so a flag that other code sets again is cleared
    // at the next Update. Health that went below zero, say -35, is brought back to 0.
    Health = 0.f;
    CanMove = IsArmed = IsRolling = IsDriving = Shot = WallInFront = InverseKinematics = false;
    IsRunning = IsCrouched = IsJumping = IsGrounded = false;
    SetArmedLayerWeight(0.f);
    Quaternion q = transform()->rotation();
    // Without x and z a quaternion is a pure turn about the vertical: (0.1, 0.7, 0.1, 0.7) becomes
    // (0, 0.7, 0, 0.7), which at unit length is a yaw of 90 degrees.
    q.x = 0.f;
    q.z = 0.f;
    transform()->SetRotation(q);  // renormalised: only the yaw is left
    if (Collider* c = GetComponent<Collider>()) c->isTrigger = false;
    if (rb) {
        rb->useGravity = true;
        // The rotation set above leaves the player upright, so only vertical speed survives: (3,
        // -2, 1) becomes (0, -2, 0). The body stops sliding but goes on falling.
        rb->SetVelocity(transform()->up() * rb->velocity().y);
    }
    // A driver who dies lets go of the vehicle: nobody is left to steer it.
    if (VehicleInArea) VehicleInArea->IsOn = false;
}

void ThirdPersonController::Inputs() {
    DeathTrigger();
    MovementInput();
    CrouchInput();
    // A driver is not tested against the ground, so the animator below receives IsGrounded as it
    // was last set.
    if (!IsDriving) GroundCheck();
    if (anim) {
        // Sent after the ground check, so the animator gets this frame's result. If JumpInput
        // below changes IsJumping, the animator hears of it in the next frame.
        anim->SetBool(Param("isgrounded"), IsGrounded);
        anim->SetBool(Param("jumping"), IsJumping);
    }
    WallCheck();
    JumpInput();
    RollInput();
    RunInput();
    PunchInputs();
    ArmedInputs();
    WeaponSwitchInputs();
}

void ThirdPersonController::DeathTrigger() {
    // The IsDead test makes death a single event: the trigger, the slow motion and the ragdoll are
    // started once, although health stays at 0.
    if (Health > 0.f || IsDead) return;
    if (anim) anim->SetTrigger("die");
    if (SlowmotionWhenDie && MyPivotCamera) MyPivotCamera->DoSlowMotion(0.1f, 4.f);
    if (RagdollWhenDie && advancedRagdollController) {
        // Long enough that a dead body never gets up within a level.
        advancedRagdollController->State = AdvancedRagdollController::RagdollState::Ragdolled;
        advancedRagdollController->TimeToGetUp = 900.f;
    }
    IsDead = true;
}

// ---------------------------------------------------------------------------------------------
// Physics step

void ThirdPersonController::FixedUpdate() {
    // After death DeadBranch alone sets the velocity from this class, and Movement must not work
    // against it.
    if (IsDead) return;
    Movement();
    StepCorrect();
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

float ThirdPersonController::LevelSpeed() const { return Game ? Game->Speed : 0.f; }

// Without a GameManagerAndUI the level counts as not mobile, so callers need no null test of their
// own.
bool ThirdPersonController::LevelIsMobile() const { return Game && Game->IsMobile; }

void ThirdPersonController::SetArmedLayerWeight(float weight) {
    // Layers count from 0, so layer 1 exists only when there are at least two. An animator with a
    // single layer is left alone.
    if (anim && anim->layerCount() > 1) anim->SetLayerWeight(1, weight);
}

Vector3 ThirdPersonController::DirectionForward() const {
    // While DirectionTransform is null, as it can be before Start creates it, the player's own
    // forward is used instead.
    return DirectionTransform ? DirectionTransform->forward() : transform()->forward();
}
