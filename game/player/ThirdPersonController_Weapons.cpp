// Weapon handling: which gun is in the hand (switching, picking up guns lying in the level), when
// the player fires, aims and reloads, and how the hands hold the gun (a pivot riding on the chest
// and aiming with the camera, hand targets from the gun's hand position, the IK pass).
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Find.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInput.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponAimRotationCenter.h"

using namespace engine;

namespace {

using Button = VelInput::Buttons;

enum WeaponWarnBits : unsigned {
    kNoHandPosition = 1u << 0,
    kNoSpine = 1u << 1,
    kPickupWithoutWeapon = 1u << 2,
};

// Layer of the guns lying in the level.
constexpr int kLooseWeaponLayer = 14;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Steps of Inputs

void ThirdPersonController::ArmedInputs() {
    if (!IsArmed || !WeaponInUse) return;
    Weapon& gun = *WeaponInUse;
    // Aiming toggles on a press; the line further down that clears it runs after this, so a press
    // during a roll or a reload has no lasting effect.
    if (VelInput::GetButtonDown(Button::AmingButton)) IsAiming = !IsAiming;
    CanShoot = gun.CanShoot;

    const bool fireHeld = VelInput::GetButton(Button::ShotButton);
    // The hands must have nearly reached the gun (a switch drops WeightIK to 0.4).
    const bool steady = !IsRolling && !IsDriving && WeightIK > 0.7f;
    if (fireHeld && steady && CanShoot) PullWeaponTrigger();
    // A fresh tap on a semi-automatic fires as soon as 0.12 s have passed since the last shot,
    // faster than holding the trigger lets it.
    if (gun.FireMode == WeaponFireMode::SemiAuto && VelInput::GetButtonDown(Button::ShotButton) && steady &&
        gun.BulletsAmounts >= 1 && gun.IsShooted && gun.CurrentFireRateToShoot > 0.12f)
        gun.Shot();

    if (IsRolling || IsDead || IsDriving || IsReloading || gun.AimMode == WeaponAimMode::None) IsAiming = false;

    // Either the button with a magazine that is not full, or the trigger held on an empty one, and
    // in both cases spare bullets. At 12 of 30 the button reloads; at 30 of 30 it does nothing.
    const bool startReload =
        !IsReloading && gun.TotalBullets > 0 &&
        ((VelInput::GetButtonDown(Button::ReloadButton) && gun.BulletsAmounts < gun.BulletsPerMagazine) ||
         (fireHeld && gun.BulletsAmounts <= 0));
    // The clip carries the reload: the gun is refilled and IsReloading falls when its event calls
    // reload().
    if (startReload) {
        if (anim) anim->SetTrigger("reload");
        IsReloading = true;
    }
}

void ThirdPersonController::WeaponSwitchInputs() {
    if (IsDriving) return;
    // An input map without the wheel means a device without one.
    const float wheel = Input::HasAxis("Mouse ScrollWheel") ? Input::GetAxis("Mouse ScrollWheel") : 0.f;
    // The wheel stops at both ends of the list: no step forward from the last gun, none back from
    // bare hands (-1). The buttons have no such stop, so Next on the last gun leads to bare hands.
    const int last = static_cast<int>(Weapons.size()) - 1;
    if (wheel >= 0.05f && WeaponID < last) {
        SwitchWeapons(SwitchDirection::Forward);
        InverseKinematics = true;
    }
    if (wheel <= -0.05f && WeaponID >= 0) SwitchWeapons(SwitchDirection::Backward);
    if (VelInput::GetButtonDown(Button::NextWeaponButton)) SwitchWeapons(SwitchDirection::Forward);
    if (VelInput::GetButtonDown(Button::PreviousWeaponButton)) SwitchWeapons(SwitchDirection::Backward);
}

// ---------------------------------------------------------------------------------------------
// Switching

void ThirdPersonController::_NextWeapon() { SwitchWeapons(SwitchDirection::Forward); }

void ThirdPersonController::_PreviousWeapon() { SwitchWeapons(SwitchDirection::Backward); }

// Moves WeaponID one step, shows the gun in that slot and hides the rest. WeaponID rests between
// -1, bare hands, and count - 1; a locked or empty slot makes the method call itself for the next
// step in the same direction.
void ThirdPersonController::SwitchWeapons(SwitchDirection Direction) {
    IsAiming = false;
    if (IsReloading) return;
    // The gun dips; WeaponIKControl turns the pivot back toward the camera every frame.
    if (PivotWeapons) {
        Transform* pivot = PivotWeapons->transform();
        pivot->SetLocalEulerAngles(Vector3(pivot->localEulerAngles().x + 30.f, 0.f, 0.f));
    }
    // ArmedInputs fires above 0.7 and the weight eases up at rate 5, so a switch holds fire for
    // about 0.14 s.
    WeightIK = 0.4f;

    const int count = static_cast<int>(Weapons.size());
    // A locked gun passes the switch on; the inner call moves WeaponID further, so it is read
    // afresh at every index.
    auto visit = [&](int i) {
        Weapon* gun = Weapons[static_cast<size_t>(i)].get();
        if (i == WeaponID) {
            if (gun && gun->Unlocked) {
                gun->gameObject()->SetActive(true);
                WeaponInUse = gun;
            } else if (Direction == SwitchDirection::Backward) {
                WeaponInUse = nullptr;
                SwitchWeapons(SwitchDirection::Backward);
            } else {
                // With slot 1 locked, going forward from 0: the inner call moves WeaponID to 2 and
                // shows that gun, then WeaponInUse is cleared here. The outer loop goes on to
                // index 2, matches again and sets it once more.
                SwitchWeapons(SwitchDirection::Forward);
                WeaponInUse = nullptr;
            }
        } else if (gun) {
            gun->gameObject()->SetActive(false);
        }
    };
    if (Direction == SwitchDirection::Backward) {
        WeaponID -= 1;
        // Walking the slots in the direction of travel matters: the slot an inner call has chosen
        // must still lie ahead of the loop, or WeaponInUse would stay null.
        for (int i = count - 1; i >= 0; --i) visit(i);
    } else {
        WeaponID += 1;
        for (int i = 0; i < count; ++i) visit(i);
    }

    if (IsArmed) {
        IsAttacking = false;
        currenttimetodisable_isattacking = 0.f;
    }
    // Both ends fold into bare hands: -1 stepped back is -2, becomes count, and count becomes -1.
    if (WeaponID == -2) WeaponID = count;
    if (WeaponID == count) {
        WeaponID = -1;
        WeaponInUse = nullptr;
        IsArmed = false;
    }
    InverseKinematics = WeaponID != -1;
    if (WeaponID == -1) WeaponInUse = nullptr;
    Shot = false;
}

// ---------------------------------------------------------------------------------------------
// Frame steps

void ThirdPersonController::WeaponControl() {
    if (IsArmed && WeaponInUse && WeaponInUse->BulletsAmounts <= 0) Shot = false;
    // WeaponID is the source and IsArmed follows from it, so a gun chosen by SwitchWeapons counts
    // as armed from this step on.
    IsArmed = WeaponID != -1;
    WeaponID = std::clamp(WeaponID, -1, static_cast<int>(Weapons.size()));
}

void ThirdPersonController::PullWeaponTrigger() {
    if (!WeaponInUse) return;
    WeaponInUse->PullTrigger();
    if (WeaponInUse->FireMode == WeaponFireMode::BoltAction && WeaponInUse->IsShooted && anim)
        anim->SetTrigger("pullbolt");
}

void ThirdPersonController::PickUpWeapons() {
    RaycastHit hit;
    // The reach is the camera's distance plus 1: at a Distance of 3 the ray is 4 long, so pulling
    // the camera back does not put guns out of reach.
    const bool seen = MyCamera && Physics::Raycast(MyCamera->transform()->position(), MyCamera->transform()->forward(),
                                                   hit, (MyPivotCamera ? MyPivotCamera->Distance : 0.f) + 1.f,
                                                   WeaponLayer, QueryTriggerInteraction::Ignore);
    GameObject* loose = seen && hit.collider ? hit.collider->gameObject() : nullptr;
    if (!loose || loose->layer() != kLooseWeaponLayer) {
        ToPickupWeapon = false;
        return;
    }
    ToPickupWeapon = true;
    if (!VelInput::GetButtonDown(Button::PickupButton)) return;

    Weapon* found = loose->GetComponent<Weapon>();
    if (!found) {
        if (!(weaponWarned_ & kPickupWithoutWeapon))
            Diag::Warning(transform()->Path() + ": ThirdPersonController.PickUpWeapons: '" + loose->transform()->Path() +
                          "' lies on the weapon layer but has no Weapon");
        weaponWarned_ |= kPickupWithoutWeapon;
        return;
    }
    const int id = found->WeaponSwitchID;
    // The loose gun is not taken in hand itself; its ID names a slot that must already hold a gun.
    // An unknown ID or an empty slot leaves it lying.
    if (id < 0 || id >= static_cast<int>(Weapons.size()) || !Weapons[static_cast<size_t>(id)]) {
        GameLog::Warning("The Third Person Controller does not yet have any weapons registered to the ID:" +
                         std::to_string(id) +
                         " don't you forget to link any existing weapons within the hand of the third person "
                         "controller with this ID?");
        return;
    }
    Weapon& held = *Weapons[static_cast<size_t>(id)];
    held.Unlocked = true;
    // The bullets in the found gun's magazine go to the reserve: 30 there and 12 found make 42. A
    // gun already unlocked thus serves as ammunition, and picking up does not switch to it.
    held.TotalBullets += found->BulletsAmounts;
    Destroy(loose);
}

void ThirdPersonController::WeaponIKControl() {
    const float dt = Time::deltaTime();
    if (IsArmed && !IsRolling && PivotWeapons) {
        if (!HumanoidSpine) {
            if (!(weaponWarned_ & kNoSpine))
                Diag::Warning(transform()->Path() + ": ThirdPersonController.HumanoidSpine is not set; the weapon pivot stays put");
            weaponWarned_ |= kNoSpine;
        } else {
            Transform* pivot = PivotWeapons->transform();
            pivot->SetPosition(HumanoidSpine->position());
            const Vector3 e = pivot->eulerAngles();
            // The yaw starts from the body's each frame, then the Lerp goes a share of the way to
            // the camera. At 60 frames a second the share is 0.25, so with the body at 0 and the
            // camera at 40 degrees the yaw stays near 10, while the pitch builds up to the
            // camera's.
            pivot->SetRotation(Quaternion::Euler(e.x, transform()->eulerAngles().y, e.z));
            if (MyCamera)
                pivot->SetRotation(Quaternion::Lerp(pivot->rotation(), MyCamera->transform()->rotation(), 15.f * dt));
        }
    }
    if (WeaponInUse) {
        Transform* hand = WeaponPositions ? WeaponPositions->PositionTransform(WeaponInUse->WeaponPositionID) : nullptr;
        if (hand && IKPositionRightHand) {
            // WeaponRecoil shifts this same hand position, and the copy passes its kick on to the
            // right hand.
            IKPositionRightHand->SetPositionAndRotation(hand->position(), hand->rotation());
        } else if (!(weaponWarned_ & kNoHandPosition)) {
            weaponWarned_ |= kNoHandPosition;
            Diag::Warning(transform()->Path() + ": ThirdPersonController.WeaponPositions has no hand position " +
                          std::to_string(WeaponInUse->WeaponPositionID) + " for '" +
                          WeaponInUse->transform()->Path() + "'; the right hand keeps its target");
        }
        if (WeaponInUse->IK_Position_LeftHand && IKPositionLeftHand)
            IKPositionLeftHand->SetPositionAndRotation(WeaponInUse->IK_Position_LeftHand->position(),
                                                       WeaponInUse->IK_Position_LeftHand->rotation());
    }
    // Eases in faster than out. OnAnimatorIK uses the weight for the hands and the look,
    // ArmedInputs as its sign of readiness.
    WeightIK = InverseKinematics ? Mathf::Lerp(WeightIK, 1.f, 5.f * dt) : Mathf::Lerp(WeightIK, 0.f, 3.f * dt);
}

// ---------------------------------------------------------------------------------------------
// Inverse-kinematics pass (armed part; the driving part joins it from the vehicle file)

void ThirdPersonController::OnAnimatorIK(int layerIndex) {
    // Layer 0 alone is served, so an animator with several layers does not repeat the work.
    if (layerIndex != 0 || DisableAllMove || IsDead || !anim) return;
    if (IsDriving) {
        DrivingIK();
        return;
    }
    if (!WeaponInUse || IsRolling) return;
    if (IKPositionRightHand) {
        anim->SetIKPositionWeight(AvatarIKGoal::RightHand, WeightIK);
        anim->SetIKRotationWeight(AvatarIKGoal::RightHand, WeightIK);
        anim->SetIKPosition(AvatarIKGoal::RightHand, IKPositionRightHand->position());
        anim->SetIKRotation(AvatarIKGoal::RightHand, IKPositionRightHand->rotation());
    }
    if (WeaponInUse->IK_Position_LeftHand && IKPositionLeftHand) {
        anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, WeightIK);
        anim->SetIKRotationWeight(AvatarIKGoal::LeftHand, WeightIK);
        anim->SetIKPosition(AvatarIKGoal::LeftHand, IKPositionLeftHand->position());
        anim->SetIKRotation(AvatarIKGoal::LeftHand, IKPositionLeftHand->rotation());
    }
    if (HumanoidSpine && MyCamera) {
        // The body turns with half the weight of the head; both grow with WeightIK, so the look
        // builds up together with the hands after a switch.
        anim->SetLookAtWeight(WeightIK, 0.5f * WeightIK, WeightIK);
        anim->SetLookAtPosition(HumanoidSpine->position() + MyCamera->transform()->forward() * 200.f);
    }
}

// ---------------------------------------------------------------------------------------------
// Clip events

void ThirdPersonController::reload() {
    // A late clip event after the flag was cleared, for example by getting into a vehicle, moves
    // no bullets.
    if (!IsReloading) return;
    if (WeaponInUse) WeaponInUse->Reload();
    IsReloading = false;
}

void ThirdPersonController::bulletcasing() {
    if (WeaponInUse && WeaponInUse->BulletCasingPrefab) WeaponInUse->EmitBulletCasing();
}

void ThirdPersonController::WeaponRecoil() {
    if (!WeaponInUse) return;
    Weapon& gun = *WeaponInUse;
    if (Transform* hand = WeaponPositions ? WeaponPositions->PositionTransform(gun.WeaponPositionID) : nullptr) {
        // The move is relative, in the hand's own axes, so each shot adds to the offset already
        // there.
        hand->Translate(Vector3(0, 0, -gun.RecoilForce), Space::Self);
        hand->Rotate(Vector3::up(), -gun.RecoilForceRotation, Space::Self);
    }
    // A RecoilForce of 0.1 at a sensibility of 1 takes 2 off rotX, against the direction of the
    // punches' kick.
    if (MyPivotCamera && MyPivotCamera->CameraShakeWhenShooting)
        MyPivotCamera->rotX += MyPivotCamera->CameraShakeSensibility * (-20.f) * gun.RecoilForce;
}
