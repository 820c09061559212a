// Getting into and out of vehicles, being held on the seat while driving, the contact zones that
// kill or knock the player down, the driving part of the inverse-kinematics pass and the switch
// that tells foot placement when to work.
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "game/input/VelInput.h"
#include "game/mission/CommonActions.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/AdvancedRagdollController.h"
#include "game/player/ThirdPersonController.h"
#include "game/player/VelFootPlacement.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/Weapon.h"

using namespace engine;

AdvancedRagdollController* ThirdPersonController::ragdoll() const { return advancedRagdollController.get(); }
VelFootPlacement* ThirdPersonController::footPlacement() const { return FootPlacerIK.get(); }

// ---------------------------------------------------------------------------------------------
// Trigger volumes and contacts

void ThirdPersonController::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    // The area's collider may sit on a child of the vehicle, so the Vehicle is sought up the
    // parents. A driver passing through another vehicle's area keeps his own.
    if (go->CompareTag("VehicleArea") && !IsDriving) {
        VehicleInArea = other->GetComponentInParent<Vehicle>();
        ToEnterVehicle = true;
    }
    // Zones work as triggers and as solid objects alike, since OnCollisionEnter calls ContactZone
    // too.
    ContactZone(go);
}

void ThirdPersonController::OnTriggerExit(Collider* other) {
    if (!other) return;
    // While driving the vehicle stays ours even when its area slides off the seated body.
    if (other->gameObject()->CompareTag("VehicleArea") && !IsDriving) {
        VehicleInArea = nullptr;
        ToEnterVehicle = false;
    }
}

void ThirdPersonController::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    ContactZone(collision.gameObject);
    ObjectiveContact(collision.gameObject);
}

// The objective controller does not watch its targets: touching the current one (solid, tagged
// "Objective" and named as a marker) completes it here.
void ThirdPersonController::ObjectiveContact(GameObject* other) {
    if (!other->CompareTag("Objective")) return;
    const bool setTo = other->name() == "SetToAnimation";
    const bool marker = other->name() == "Animation";
    if (!setTo && !marker) return;
    CommonActions* objectives = CommonActions::Instance();
    if (!objectives) return;
    // The objective advances first, so the description and the objConter test below see the state
    // after this contact.
    objectives->NextObjective();
    objectives->CallNextDescription();
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    AudioSource* sound = game ? game->mainAuioSrc.get() : nullptr;
    if (setTo) {
        if (sound && objectives->Clip(CommonActions::kSetToAnimationClip))
            sound->PlayOneShot(objectives->allAudioClips[CommonActions::kSetToAnimationClip]);
        return;
    }
    if (CommonActions::objConter <= 10)
        if (Animation* clips = other->GetComponent<Animation>()) clips->Play("Activated");
    if (sound && objectives->Clip(CommonActions::kAnimationClip))
        sound->PlayOneShot(objectives->allAudioClips[CommonActions::kAnimationClip]);
}

void ThirdPersonController::ContactZone(GameObject* other) {
    if (other->CompareTag("DeadZone")) {
        Health = 0.f;
        GameLog::Write("Killed by Dead Zone");
    }
    if (other->CompareTag("RagdollZone") && advancedRagdollController) {
        advancedRagdollController->State = AdvancedRagdollController::RagdollState::Ragdolled;
        GameLog::Write("Ragdolled");
    }
}

// ---------------------------------------------------------------------------------------------
// Driving

void ThirdPersonController::DriveControl() {
    // Applies IsDriving as it stands and reads the button last: a player who gets in is seated on
    // the next call, and one who gets out has his collider and gravity back then.
    if (anim) anim->SetBool("driving", IsDriving);
    Vehicle* vehicle = VehicleInArea.get();
    Collider* body = GetComponent<Collider>();
    if (IsDriving && vehicle) {
        CanMove = IsCrouched = IsJumping = false;
        VelocityMultiplier = 0.f;
        // The seat pins the position on each call; the matching velocity keeps physics from
        // pulling the body away in between.
        if (rb && vehicle->rb) rb->SetVelocity(vehicle->rb->velocity());
        // WeaponControl derives IsArmed from WeaponID, so clearing IsArmed alone would arm the
        // player again; -1 is what empties the hands.
        WeaponID = -1;
        IsArmedWeight = 0.f;
        IsArmed = false;
        if (WeaponInUse) {
            WeaponInUse->gameObject()->SetActive(false);
            WeaponInUse = nullptr;
        }
        if (anim) {
            anim->SetBool("crouched", false);
            SetArmedLayerWeight(0.f);
            anim->SetBool("armed", false);
            anim->SetBool("isgrounded", true);
            anim->SetBool("running", false);
            anim->SetFloat("bodyrotation", 0.f);
        }
        if (Transform* seat = vehicle->PlayerLocation.get()) {
            transform()->SetPositionAndRotation(seat->position(), seat->rotation());
        } else if (!warnedNoSeat_) {
            warnedNoSeat_ = true;
            Diag::Warning(vehicle->transform()->Path() + ": Vehicle.PlayerLocation is not set; the driver is not seated");
        }
        // As a trigger without gravity the seated body neither pushes against the vehicle nor
        // drops off the seat.
        if (body) body->isTrigger = true;
        if (rb) rb->useGravity = false;
        vehicle->IsOn = true;
    } else {
        if (body) body->isTrigger = false;
        if (rb) rb->useGravity = true;
        if (vehicle) vehicle->IsOn = false;
    }

    if (VelInput::GetButtonDown(VelInput::Buttons::EnterVehicleButton)) {
        if (IsDriving) {
            IsDriving = false;
            StartCoroutine(DisableVehicleSounds());
            Transform& t = *transform();
            // Keeping the yaw alone sets the player upright after leaving a leaning bike. It comes
            // before the step aside, so that right() is level.
            t.SetEulerAngles({0.f, t.eulerAngles().y, 0.f});
            if (vehicle) {
                const float side = vehicle->TypeOfVehicle == VehicleType::Car ? 1.2f : 0.5f;
                // The exit is on the left: from a car at x = 10, with the player at yaw 0, he
                // lands at x = 8.8, and from other types at 9.5.
                t.SetPosition(vehicle->transform()->position() - t.right() * side);
            }
        } else if (vehicle) {
            IsDriving = true;
            ToEnterVehicle = false;
            // SwitchWeapons refuses to act during a reload, so one broken off by getting in must
            // not stay flagged.
            IsReloading = false;
        }
    }
    // An emptied vehicle handle ends the ride here, and the next call restores collider and
    // gravity.
    if (!VehicleInArea) IsDriving = false;
}

// Counts ticks down by one every 0.2 s and restarts itself until zero; from 7 that is seven waits,
// about 1.4 s. The counter is then set back to 7 for the next exit.
Routine ThirdPersonController::DisableVehicleSounds() {
    ticks -= 1;
    co_await WaitForSeconds(0.2f);
    if (ticks <= 0) {
        GameLog::Write("Use of BIKE LATER");
        ticks = 7;
    } else {
        StartCoroutine(DisableVehicleSounds());
    }
}

// ---------------------------------------------------------------------------------------------
// Inverse-kinematics pass, driving part (the pass itself is with the weapon handling)

void ThirdPersonController::DrivingIK() {
    // OnAnimatorIK has already tested anim. The weights below are a full 1, so hands and feet are
    // on the vehicle from the first pass, unlike the eased WeightIK used for guns.
    Vehicle* vehicle = VehicleInArea.get();
    if (!vehicle) return;
    const std::pair<AvatarIKGoal, Transform*> goals[] = {
        {AvatarIKGoal::RightHand, vehicle->RightHandPositionIK.get()},
        {AvatarIKGoal::LeftHand, vehicle->LeftHandPositionIK.get()},
        {AvatarIKGoal::RightFoot, vehicle->RightFootPositionIK.get()},
        {AvatarIKGoal::LeftFoot, vehicle->LeftFootPositionIK.get()},
    };
    for (const auto& [goal, target] : goals) {
        if (!target) {
            if (!warnedNoLimbTarget_) {
                warnedNoLimbTarget_ = true;
                Diag::Warning(vehicle->transform()->Path() +
                              ": Vehicle has a hand or foot IK target unset; that limb keeps its animated pose");
            }
            continue;
        }
        anim->SetIKPositionWeight(goal, 1.f);
        anim->SetIKRotationWeight(goal, 1.f);
        anim->SetIKPosition(goal, target->position());
        anim->SetIKRotation(goal, target->rotation());
    }
    if (HumanoidSpine && MyCamera) {
        // The body weight of 0 leaves the torso as seated while the head follows the camera.
        anim->SetLookAtWeight(0.9f, 0.f, 0.8f);
        anim->SetLookAtPosition(HumanoidSpine->position() + MyCamera->transform()->forward() * 50.f);
    }
}

// ---------------------------------------------------------------------------------------------
// Foot placement switch

void ThirdPersonController::FootPlacementIKController() {
    VelFootPlacement* feet = FootPlacerIK.get();
    if (!feet) return;
    if (!IsGrounded || IsJumping || IsDriving || IsDead || IsRolling) {
        // While rolling the fade keeps the direction it had.
        if (!IsRolling) feet->SmoothIKTransition = false;
        // Raised on each call while the feet are off duty, and not lowered by the other branch.
        // VelFootPlacement does that itself, half a second after it finds ground, so the hips do
        // not snap at landing.
        feet->BlockBodyPositioning = true;
        feet->EnableDynamicBodyPlacing = false;
    } else {
        feet->SmoothIKTransition = true;
        // A crouching player keeps foot placement but not the lowering of the hips.
        feet->EnableDynamicBodyPlacing = !IsCrouched;
    }
}
