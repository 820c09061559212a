// The hostile, police and citizen brain: sight, chase, fight, reload, relax, flight and the
// walk/idle cycle.
#include "game/npc/AdvanceEnemyAttack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "game/mission/GameManagerAndUI.h"

using namespace engine;

using AEA = AdvanceEnemyAttack;

BRAWLER_COMPONENT(AdvanceEnemyAttack, Component) {
    r.Field("enemyRagDol", &AEA::enemyRagDol);
    r.Field("raycastPoint", &AEA::raycastPoint);
    r.Field("weapon", &AEA::weapon);
    r.Field("obstacles", &AEA::obstacles);
    r.Field("ActivationDistance", &AEA::ActivationDistance);
    r.Field("atckStayDist", &AEA::atckStayDist);
    r.Field("atckBckwrdDist", &AEA::atckBckwrdDist);
    r.Field("runSpeed", &AEA::runSpeed);
    r.Field("walkSpeed", &AEA::walkSpeed);
    r.Field("backWalkSpeed", &AEA::backWalkSpeed);
    r.Field("enmyRotSpeed", &AEA::enmyRotSpeed);
    r.Field("navMshAngSped", &AEA::navMshAngSped);
    r.Field("angleOfFOV", &AEA::angleOfFOV);
    r.Field("enmyHealth", &AEA::enmyHealth);
    r.Field("bulletPrefab", &AEA::bulletPrefab);
    r.Field("firePoint", &AEA::firePoint);
    r.Field("bulletSpeed", &AEA::bulletSpeed);
    r.Field("bulletDelay", &AEA::bulletDelay);
    r.Field("isGhostMode", &AEA::isGhostMode);
    r.Field("isCop", &AEA::isCop);
    r.Field("isCitizen", &AEA::isCitizen);
    r.Field("bulletTimer", &AEA::bulletTimer);
    r.Field("isReloading", &AEA::isReloading);
    r.Field("navMeshAgent", &AEA::navMeshAgent);
    r.Field("anim", &AEA::anim);
    r.Field("isCopRunning", &AEA::isCopRunning);
    r.Field("relaxingConter", &AEA::relaxingConter);
    r.Field("isCitizenFright", &AEA::isCitizenFright);
    r.Field("onEnemyDead", &AEA::onEnemyDead);

    r.Method("PlayingWalkAnim", &AEA::PlayingWalkAnim);
    r.Method("PlayIdleAnim", &AEA::PlayIdleAnim);
    r.Method("RunTowardsPlayerOrOppo", &AEA::RunTowardsPlayerOrOppo);
    r.Method("LookingAtPlayer", &AEA::LookingAtPlayer);
    r.Method("ShootingTheBulletBro", &AEA::ShootingTheBulletBro);
}

namespace {

enum WarnBit : unsigned {
    kNoAgent = 1u << 0,
    kNoAnim = 1u << 1,
    kNoRaycastPoint = 1u << 2,
    kNoFirePoint = 1u << 3,
    kNoBullet = 1u << 4,
    kNoBulletBody = 1u << 5,
};

// The wanderer belongs to the traffic folder; it is found by its registered name so the brain
// works on objects with or without one.
Component* FindWanderer(GameObject* go) {
    const TypeInfo* type = TypeRegistry::Find("RandomlyMove");
    if (!type) return nullptr;
    for (auto& c : go->components())
        if (c->type() && c->type()->IsSubclassOf(*type)) return c.get();
    return nullptr;
}

GameObject* CurrentPlayer() { return GameManagerAndUI::mainPlayer.get(); }

}  // namespace

void AdvanceEnemyAttack::WarnOnce(unsigned bit, const char* field) {
    if (warned_ & bit) return;
    warned_ |= bit;
    Diag::Warning(transform()->Path() + ": AdvanceEnemyAttack." + field + " is not set; that step is skipped");
}

// ---------------------------------------------------------------------------------------------
// Start-up and the frame step

void AdvanceEnemyAttack::Start() {
    bulletTimer = 0.f;
    isReloading = 0.f;
    navMeshAgent = GetComponent<NavMeshAgent>();
    anim = GetComponent<Animation>();
    if (!navMeshAgent) WarnOnce(kNoAgent, "navMeshAgent (no NavMeshAgent on the object)");
    if (!anim) WarnOnce(kNoAnim, "anim (no Animation on the object)");
    isGhostMode = 0;
    isObstacle = 0;
    // Truncated toward zero on purpose: every brain that sees the player fights from the whole-metre
    // distance of the last one to start.
    atkStyDstBkp = static_cast<int>(atckStayDist);
    isCopRunning = 0;
    relaxingConter = 1;
    wandererRef_ = FindWanderer(gameObject());
}

void AdvanceEnemyAttack::Update() {
    if (!CurrentPlayer()) return;
    if (isGhostMode == 1) {
        CallNormalized();
        return;
    }
    if (isCitizen == 1) {
        if (isCitizenFright == 1) {
            RunTowardsPlayerOrOppo(0);
            LookingAtPlayer(-1);
            const Vector3 own = transform()->position();
            LetsMove(own * 2.f - CurrentPlayer()->transform()->position(), -1);
        } else {
            CallNormalized();
        }
        return;
    }
    if (isCopRunning == 1) {
        if (DistanceFromEnemyToPlayer() >= 17.f) {
            walknIdleCntrol = 0;
            RunTowardsPlayerOrOppo(1);
            return;
        }
        isCopRunning = 0;
    }
    if (!CanSeePlayer()) {
        CallNormalized();
        return;
    }
    if (DistanceFromEnemyToPlayer() > atckStayDist) {
        RunTowardsPlayerOrOppo(1);
        return;
    }
    Fight();
}

void AdvanceEnemyAttack::Fight() {
    const float dt = Time::deltaTime();
    isReloading += dt;
    GameObject* player = CurrentPlayer();
    if (isReloading <= 10.f) {
        if (DistanceFromEnemyToPlayer() <= atckBckwrdDist) {
            SetAgentSpeed(backWalkSpeed);
            Fade("Run Backwards");
            SetAgentAngularSpeed(0.f);
        } else {
            SetAgentSpeed(0.f);
            Fade("Attack");
        }
        // Aim at the player's first child (its body centre), or at the player itself without one.
        if (firePoint) {
            Transform* pt = player->transform();
            Transform* aim = pt->childCount() > 0 ? pt->GetChild(0) : pt;
            firePoint->LookAt(aim->position());
        } else {
            WarnOnce(kNoFirePoint, "firePoint");
        }
        bulletTimer += dt;
        if (bulletTimer >= bulletDelay) {
            bulletTimer = 0.f;
            ShootingTheBulletBro();
        }
        walknIdleCntrol = 0;
        LetsMove(transform()->position() * 2.f - player->transform()->position(), 1);
    } else {
        SetAgentSpeed(0.f);
        if (isReloading > 12.f) isReloading = 0.f;
        Fade("Reloading");
    }
    LookingAtPlayer(1);
}

// ---------------------------------------------------------------------------------------------
// Sight

Vector3 AdvanceEnemyAttack::DirectionFromEnemyToPlayer() const {
    return CurrentPlayer()->transform()->position() - transform()->position();
}

float AdvanceEnemyAttack::DistanceFromEnemyToPlayer() const {
    GameObject* player = CurrentPlayer();
    if (!player) return 0.f;
    return Vector3::Distance(transform()->position(), player->transform()->position());
}

float AdvanceEnemyAttack::AngleFromEnemyToPlayer() const {
    Transform* t = transform();
    // The facing is the first child's (the model), which may be turned apart from the root.
    const Vector3 facing = t->childCount() > 0 ? t->GetChild(0)->forward() : t->forward();
    const Vector3 to = DirectionFromEnemyToPlayer();
    const float denom = std::sqrt(facing.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    const float c = std::clamp(Vector3::Dot(facing, to) / denom, -1.f, 1.f);
    return std::acos(c) * 57.29578f;
}

bool AdvanceEnemyAttack::CanSeePlayer() {
    if (AngleFromEnemyToPlayer() > angleOfFOV) return false;
    if (!raycastPoint) {
        WarnOnce(kNoRaycastPoint, "raycastPoint");
        return false;
    }
    playerDetectHit = RaycastHit{};
    // A negative length finds nothing: that is how a relaxed officer goes blind.
    if (ActivationDistance <= 0.f) return false;
    if (!SightRay(raycastPoint->position(), DirectionFromEnemyToPlayer())) return false;
    GameObject* seen = playerDetectHit.gameObject;
    if (seen && seen->CompareTag("Player")) {
        isObstacle = 1;
        atckStayDist = static_cast<float>(atkStyDstBkp);
        return true;
    }
    if (seen && seen->CompareTag("Obstacles") && isObstacle == 1) {
        angleOfFOV = 360.f;
        atckStayDist = 2.f;
        return true;
    }
    return false;
}

// The first hit of the ActivationDistance-long ray, found without walking the whole of it
// through the city where that cannot change the answer. Only what the ray meets first counts:
// the player, or (during a pursuit) an obstacle. So the ray goes first to just past the
// player; the rest of it is cast from there only when nothing was met and an obstacle beyond
// would still be a sighting. With nobody in pursuit, a player out of the ray's reach is
// not looked for at all.
bool AdvanceEnemyAttack::SightRay(const Vector3& origin, const Vector3& direction) {
    const float toPlayer = Vector3::Distance(origin, CurrentPlayer()->transform()->position());
    const bool pursuit = isObstacle == 1;
    if (!pursuit && toPlayer - kPlayerReach > ActivationDistance) return false;
    const float first = std::min(ActivationDistance, toPlayer + kPlayerReach);
    if (Physics::Raycast(origin, direction, playerDetectHit, first, obstacles)) return true;
    if (!pursuit || first >= ActivationDistance) return false;
    const float len = direction.magnitude();
    if (len <= 0.f) return false;
    const Vector3 unit = direction / len;
    if (!Physics::Raycast(origin + unit * first, unit, playerDetectHit, ActivationDistance - first, obstacles)) return false;
    playerDetectHit.distance += first;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Movement and turning

void AdvanceEnemyAttack::LetsMove(Vector3 moveDir, int lookDirctn) {
    if (navMeshAgent && navMeshAgent->isOnNavMesh()) navMeshAgent->SetDestination(moveDir);
    LookingAtPlayer(lookDirctn);
}

void AdvanceEnemyAttack::LookingAtPlayer(int getLookDirctn) {
    if (!CurrentPlayer()) return;
    Vector3 d = DirectionFromEnemyToPlayer();
    const float len = d.magnitude();
    d = len > 1e-5f ? d / len : Vector3::zero();
    d = d * static_cast<float>(getLookDirctn);
    if (d == Vector3::zero()) return;  // a zero look rotation is the identity: no turn to take
    const Quaternion target = Quaternion::LookRotation(d, Vector3::up());
    Transform* t = transform();
    t->SetRotation(Quaternion::Slerp(t->rotation(), target, Time::deltaTime() * enmyRotSpeed));
}

void AdvanceEnemyAttack::RunTowardsPlayerOrOppo(int isRunToPlayer) {
    walknIdleCntrol = 0;
    SetWanderer(false);
    SetAgentSpeed(runSpeed);
    Fade("Run");
    relaxingConter = 1;
    SetAgentAngularSpeed(navMshAngSped);
    if (isRunToPlayer == 1 && CurrentPlayer()) LetsMove(CurrentPlayer()->transform()->position(), 1);
}

// ---------------------------------------------------------------------------------------------
// Relax and the walk/idle cycle

void AdvanceEnemyAttack::CallNormalized() {
    walknIdleCntrol = 1;
    if (relaxingConter != 1) return;
    angleOfFOV = 90.f;
    // Deliberate: an officer that has relaxed once never notices the player again.
    if (isCop == 1) ActivationDistance = -20.f;
    isObstacle = 0;
    relaxingConter = 0;
    PlayingWalkAnim();
}

// The scheduled steps are never cancelled: a relax while one is waiting starts a second chain
// beside it. That is the game's rhythm for relaxed crowds; keep it.
void AdvanceEnemyAttack::PlayingWalkAnim() {
    if (walknIdleCntrol != 1) return;
    SetAgentAngularSpeed(navMshAngSped);
    SetAgentSpeed(walkSpeed);
    Fade("Walk");
    SetWanderer(true);
    Invoke("PlayIdleAnim", static_cast<float>(Random::Range(10, 15)));
}

void AdvanceEnemyAttack::PlayIdleAnim() {
    if (walknIdleCntrol != 1) return;
    Fade("Idle");
    SetAgentSpeed(0.f);
    SetWanderer(false);
    Invoke("PlayingWalkAnim", static_cast<float>(Random::Range(3, 7)));
}

// ---------------------------------------------------------------------------------------------
// Shooting

void AdvanceEnemyAttack::ShootingTheBulletBro() {
    if (!firePoint) {
        WarnOnce(kNoFirePoint, "firePoint");
        return;
    }
    if (!bulletPrefab) {
        WarnOnce(kNoBullet, "bulletPrefab");
        return;
    }
    GameObject* bullet = Instantiate(bulletPrefab, firePoint->position(), firePoint->rotation());
    if (!bullet) return;
    if (Rigidbody* body = bullet->GetComponent<Rigidbody>()) body->SetVelocity(firePoint->forward() * bulletSpeed);
    else WarnOnce(kNoBulletBody, "bulletPrefab (the template has no Rigidbody)");
    Destroy(bullet, 1.f);
}

// ---------------------------------------------------------------------------------------------
// Small helpers over the object's agent, clip player and wanderer

void AdvanceEnemyAttack::SetWanderer(bool on) {
    if (Component* w = wandererRef_.get()) w->SetEnabled(on);
}

void AdvanceEnemyAttack::Fade(const char* clip) {
    if (anim) anim->CrossFade(clip);
}

void AdvanceEnemyAttack::SetAgentSpeed(float s) {
    if (navMeshAgent) navMeshAgent->speed = s;
}

void AdvanceEnemyAttack::SetAgentAngularSpeed(float s) {
    if (navMeshAgent) navMeshAgent->angularSpeed = s;
}
