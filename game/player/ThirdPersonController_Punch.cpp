// Punches: the fire-button start, the attack timer, the three strike events the punch clips call,
// enemy damage and death, and the camera shake that every shot asks for.
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/services/CameraShake.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInput.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"

using namespace engine;

namespace {

using PunchButton = VelInput::Buttons;

// One bit of punchWarned_ per kind of unset reference. A fault that would repeat with every punch
// is logged once, so a second enemy with the same fault stays unreported.
enum PunchWarn : unsigned {
    kNoBrain = 1u << 0,
    kNoHealthImage = 1u << 1,
    kNoRagdoll = 1u << 2,
    kNoWeapon = 1u << 3,
    kNoBone = 1u << 4,
    kNoShake = 1u << 5,
};

// Strikes: lunge (m/s along the body's forward), striking bone, camera kick factor, damage.
constexpr float kPunchBack = 0.5f;   // m, the ray starts this far behind the forearm bone
constexpr float kPunchRay = 0.95f;   // m, so the fist reaches 0.45 m in front of the bone

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and timer (steps of Inputs)

void ThirdPersonController::PunchInputs() {
    // Rolling and driving are ruled out here and not in PunchAttack, which adds the ground test; a
    // press in the air therefore starts nothing.
    if (EnabledPunchAttacks && VelInput::GetButtonDown(PunchButton::ShotButton) && !IsRolling && !IsDriving && !IsArmed &&
        !WeaponInUse)
        PunchAttack();
    // The timer restarts at each strike event, so IsAttacking ends kAttackTime after the last
    // strike and not after the button press.
    if (IsAttacking) {
        currenttimetodisable_isattacking += Time::deltaTime();
        if (currenttimetodisable_isattacking >= kAttackTime) {
            currenttimetodisable_isattacking = 0.f;
            IsAttacking = false;
        }
    }
}

// Starts the clip and the attacking state but deals no damage: that comes from uppunch, Rpunch and
// Lpunch when the clip reaches its events. If no event arrives, the timer in PunchInputs still
// ends the attack.
void ThirdPersonController::PunchAttack() {
    if (WeaponInUse || !IsGrounded || IsArmed) return;
    currenttimetodisable_isattacking = 0.f;
    IsAttacking = true;
    if (anim) anim->SetTrigger("punch");
    IsCrouched = false;
}

// ---------------------------------------------------------------------------------------------
// Strike events

void ThirdPersonController::uppunch() {
    // Damage is a share of the enemy's health bar, so from a full bar of 1 four uppercuts of 0.25
    // are enough: 0.75, 0.5, 0.25, 0.
    PunchStrike("Attacked with a punch up", 4.f, static_cast<int>(HumanBodyBones::LeftLowerArm), 4.f, 0.25f);
}

void ThirdPersonController::Rpunch() {
    PunchStrike("Attacked with a right punch", 3.f, static_cast<int>(HumanBodyBones::RightLowerArm), 3.f, 0.025f);
}

void ThirdPersonController::Lpunch() {
    PunchStrike("Attacked with a left punch", 2.f, static_cast<int>(HumanBodyBones::LeftLowerArm), 11.f, 0.05f);
}

// State and timer are renewed before anything can fail, so a strike that hits nothing still
// prolongs the attack and lunges.
void ThirdPersonController::PunchStrike(const char* logLine, float lunge, int bone, float kick, float damage) {
    IsAttacking = true;
    currenttimetodisable_isattacking = 0.f;
    GameLog::Write(logLine);
    const Vector3 forward = transform()->forward();
    // The whole velocity, the vertical part included: a punch in the air stops the fall for a moment.
    if (rb) rb->SetVelocity(forward * lunge);

    Transform* b = anim ? anim->GetBoneTransform(static_cast<HumanBodyBones>(bone)) : nullptr;
    if (!b) {
        if (!(punchWarned_ & kNoBone)) {
            punchWarned_ |= kNoBone;
            Diag::Warning(transform()->Path() + ": ThirdPersonController.anim has no humanoid forearm bone; punches strike nothing");
        }
        return;
    }
    RaycastHit hit;
    // Starting behind the bone keeps a target that the fist has already entered ahead of the ray's
    // origin. WhatIsGround is the mask, so an enemy must lie on one of its layers to be struck.
    if (!Physics::Raycast(b->position() - forward * kPunchBack, forward, hit, kPunchRay, WhatIsGround)) return;
    if (PunchCollisionParticle)
        if (GameObject* spark = Instantiate(PunchCollisionParticle, hit.point, b->rotation())) Destroy(spark, 1.f);
    if (MyPivotCamera && MyPivotCamera->CameraShakeWhenShooting) MyPivotCamera->rotX += MyPivotCamera->CameraShakeSensibility * kick;
    // Anything in the mask gets the spark and the camera kick, but damage is for objects tagged
    // Enemy. The 1 marks a ray hit, hence no Collision is passed.
    if (hit.gameObject && hit.gameObject->CompareTag("Enemy"))
        if (ThirdPersonController* me = Instance()) me->EnamyHealthStatus(1, hit, nullptr, damage);
}

// ---------------------------------------------------------------------------------------------
// Enemy damage

void ThirdPersonController::EnamyHealthStatus(int isRay, const RaycastHit& getHit, const Collision* col, float getDamge) {
    // getHit counts when isRay is 1, otherwise col does, and col may be null. An enemy already
    // marked for destruction is ignored, or two hits in one frame would leave two ragdolls and two
    // guns.
    GameObject* target = isRay == 1 ? getHit.gameObject : (col ? col->gameObject : nullptr);
    if (!target || target->markedForDestroy) return;
    AdvanceEnemyAttack* brain = target->GetComponent<AdvanceEnemyAttack>();
    if (!brain) {
        if (!(punchWarned_ & kNoBrain)) {
            punchWarned_ |= kNoBrain;
            Diag::Warning(target->transform()->Path() + ": tagged \"Enemy\" but has no AdvanceEnemyAttack; the hit does no damage");
        }
        return;
    }
    if (!brain->enmyHealth) {
        if (!(punchWarned_ & kNoHealthImage)) {
            punchWarned_ |= kNoHealthImage;
            Diag::Warning(target->transform()->Path() + ": AdvanceEnemyAttack.enmyHealth is not set; the hit does no damage");
        }
        return;
    }
    Transform* t = isRay == 1 ? (getHit.transform ? getHit.transform : target->transform())
                              : (col && col->transform ? col->transform : target->transform());
    GameObject* player = GameManagerAndUI::mainPlayer.get();
    // The turn comes before the death test, so a ragdoll inherits the facing toward the player.
    // This exemption goes by the object's name, while the weapon warning below goes by isCitizen.
    if (target->name() != "Citizen" && player) t->LookAt(player->transform()->position());

    Image& bar = *brain->enmyHealth;
    // The bar's fill is the health itself; no separate number is kept here. A fill of 0.3 less
    // 0.25 leaves 0.05 and the enemy lives, and the next such hit kills it.
    bar.SetFillAmount(bar.fillAmount() - getDamge);
    if (bar.fillAmount() > 0.f) return;

    const Vector3 at = t->position();
    GameObject* ragdoll = nullptr;
    if (brain->enemyRagDol) ragdoll = Instantiate(brain->enemyRagDol, at, t->rotation());
    else if (!(punchWarned_ & kNoRagdoll)) {
        punchWarned_ |= kNoRagdoll;
        Diag::Warning(target->transform()->Path() + ": AdvanceEnemyAttack.enemyRagDol is not set; no ragdoll at death");
    }
    // Citizens carry nothing by design: only an armed character without a gun to drop is a fault.
    if (brain->weapon) Instantiate(brain->weapon, at, Quaternion::identity());
    else if (!brain->isCitizen && !(punchWarned_ & kNoWeapon)) {
        punchWarned_ |= kNoWeapon;
        Diag::Warning(target->transform()->Path() + ": AdvanceEnemyAttack.weapon is not set; nothing dropped at death");
    }
    if (isRay != 1) brain->onEnemyDead.Invoke();
    Destroy(target);
    if (ragdoll) Destroy(ragdoll, 3.f);
    StartCoroutine(CheckEnemyLength(target->name()));
}

void ThirdPersonController::CheckEnemyLength2Call(const std::string& getClonName) {
    StartCoroutine(CheckEnemyLength(getClonName));
}

Routine ThirdPersonController::CheckEnemyLength(std::string /*getClonName*/) {
    co_await WaitForSeconds(1.f);
}

// ---------------------------------------------------------------------------------------------
// Camera shake after a shot

void ThirdPersonController::CameraShakeAndReset() { StartCoroutine(ShakeAndReset()); }

// Each call runs on its own, so in rapid fire every shot brings its own return to camReset one
// second later.
Routine ThirdPersonController::ShakeAndReset() {
    Camera* cam = GameManagerAndUI::mainCam.get();
    if (cam) {
        if (CameraShake* shake = cam->GetComponent<CameraShake>()) shake->Shake();
        else if (!(punchWarned_ & kNoShake)) {
            punchWarned_ |= kNoShake;
            Diag::Warning(cam->transform()->Path() + ": the view camera has no CameraShake; shots do not shake it");
        }
    }
    co_await WaitForSeconds(1.f);
    // Both handles are looked up again after the wait, because a camera or rest point held across
    // that second might have gone in the meantime.
    Camera* after = GameManagerAndUI::mainCam.get();
    Transform* rest = GameManagerAndUI::camReset.get();
    if (after && rest) after->transform()->SetPositionAndRotation(rest->position(), rest->rotation());
}
