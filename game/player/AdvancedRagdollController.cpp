/*
 * Takes the body through a four-state cycle. Ragdolled frees the bones and detaches the hips from
 * the root; a delayed call then sets WaitStablePosition, which lasts one Update: it reattaches the
 * hips, records the pose and starts a get-up clip. In BlendToAnim, LateUpdate mixes the recorded
 * pose into the animated one until its weight is 0 and State returns to Animated. Other code
 * starts a fall by writing State, and inert_ holds everything off until Start has found an
 * animator, a controller and hips.
 */
#include "game/player/AdvancedRagdollController.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "game/player/ThirdPersonController.h"
#include "game/vehicles/Vehicle.h"

using namespace engine;

using ARC = AdvancedRagdollController;

namespace {
// Spherical interpolation of vectors: the direction turns along the arc, the length goes linearly.
Vector3 SlerpVector(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    const float la = a.magnitude(), lb = b.magnitude();
    // A vector this short has no usable direction and would be divided by nearly zero, so it is
    // blended in a straight line.
    if (la < 1e-6f || lb < 1e-6f) return Vector3::Lerp(a, b, t);
    const Vector3 da = a / la, db = b / lb;
    // From (1, 0, 0) to (0, 2, 0) at t = 0.5 the direction turns 45 degrees and the length becomes
    // 1.5, giving about (1.06, 1.06, 0).
    const Vector3 dir = Quaternion::Slerp(Quaternion::identity(), Quaternion::FromToRotation(da, db), t) * da;
    return dir * Mathf::Lerp(la, lb, t);
}
}  // namespace

BRAWLER_ENUM(AdvancedRagdollController::RagdollState, "RagdollState",
             {{"Animated", 0}, {"WaitStablePosition", 1}, {"Ragdolled", 2}, {"BlendToAnim", 3}});

BRAWLER_COMPONENT(AdvancedRagdollController, Component) {
    r.Field("player", &ARC::player);
    r.Field("animator", &ARC::animator);
    r.Field("rigidBody", &ARC::rigidBody);
    r.Field("RagdollEnabled", &ARC::RagdollEnabled);
    r.Field("State", &ARC::State);
    r.Field("GetUpFromBelly", &ARC::GetUpFromBelly);
    r.Field("AllBones", &ARC::AllBones);
    r.Field("RagdollBones", &ARC::RagdollBones);
    r.Field("Hips", &ARC::Hips);
    r.Field("HipsParent", &ARC::HipsParent);
    r.Field("Head", &ARC::Head);
    r.Field("HipsRigidbody", &ARC::HipsRigidbody);
    r.Field("BlendAmount", &ARC::BlendAmount);
    r.Field("TimeToGetUp", &ARC::TimeToGetUp);
    r.Field("BlendSpeed", &ARC::BlendSpeed);
    r.Field("RagdollDrag", &ARC::RagdollDrag);
    r.Field("RagdollWhenPressKeyG", &ARC::RagdollWhenPressKeyG);

    r.Method("GetUp", &ARC::GetUp);
    r.Method("SetTransformRotationToBodyDirection", &ARC::SetTransformRotationToBodyDirection);
    // Update passes this same string to Invoke and IsInvoking, so the names have to be kept alike.
    r.Method("SetWaitStablePositionInvoked", &ARC::SetWaitStablePositionInvoked);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void AdvancedRagdollController::Start() {
    player = GetComponent<ThirdPersonController>();
    animator = GetComponent<Animator>();
    rigidBody = GetComponent<Rigidbody>();
    if (!animator || !player) {
        Diag::Warning(transform()->Path() + ": AdvancedRagdollController needs an Animator and a ThirdPersonController "
                      "on its object; it stays inert");
        return;
    }
    Hips = animator->GetBoneTransform(HumanBodyBones::Hips);
    if (!Hips) {
        Diag::Warning(transform()->Path() + ": AdvancedRagdollController.Hips: the skeleton has no hips bone; it stays inert");
        return;
    }
    HipsParent = Hips->parent();
    HipsRigidbody = Hips->gameObject()->GetComponent<Rigidbody>();
    Head = animator->GetBoneTransform(HumanBodyBones::Head);
    if (!HipsRigidbody)
        Diag::Warning(transform()->Path() + ": AdvancedRagdollController.HipsRigidbody: the hips carry no Rigidbody; "
                      "the body never comes to rest");

    RagdollBones.clear();
    for (Rigidbody* b : Hips->gameObject()->GetComponentsInChildren<Rigidbody>(true)) RagdollBones.emplace_back(b);
    AllBones.clear();
    // A std::function, so that the lambda can call itself. It adds a parent before its children,
    // which puts the hips first.
    std::function<void(Transform*)> gather = [&](Transform* t) {
        AllBones.emplace_back(t);
        for (Transform* c : t->children()) gather(c);
    };
    gather(Hips.get());
    bones.clear();
    bones.reserve(AllBones.size());
    for (const auto& b : AllBones) bones.emplace_back(b.get());
    groundLayers_ = LayerMask::GetMask({"Default", "Terrain", "Walls"});
    // Has to come before SetActiveRagdoll, which returns at once while inert_ is true and would
    // leave the bones as the scene set them.
    inert_ = false;
    SetActiveRagdoll(false, false);
}

// ---------------------------------------------------------------------------------------------
// State controller

void AdvancedRagdollController::Update() {
    if (inert_) return;
    if (RagdollWhenPressKeyG && Input::GetKeyDown(KeyCode::G)) State = RagdollState::Ragdolled;

    switch (State) {
    // After a normal get-up nothing is done here, because GetUp has already enabled the animator.
    case RagdollState::Animated:
        // Forced back while ragdolled: put the body back under the animation.
        if (!animator->enabled()) {
            if (Hips && !Hips->parent() && HipsParent) Hips->SetParent(HipsParent.get());
            animator->SetEnabled(true);
            RagdollEnabled = false;
            SetActiveRagdoll(false, false);
            if (player->DisableAllMove) player->DisableAllMove = false;
        }
        break;
    case RagdollState::Ragdolled:
        // SetActiveRagdoll sets RagdollEnabled, so this block runs once per fall. The hips are
        // detached so that moving the root to them below does not drag them along.
        if (!RagdollEnabled) {
            SetActiveRagdoll(true, true);
            Hips->SetParent(nullptr);
        }
        // The delay counts from the first frame in which the hips are slower than 0.01, and
        // IsInvoking keeps the following slow frames from queuing more calls.
        if (HipsRigidbody && HipsRigidbody->speed() < 0.01f && !IsInvoking("SetWaitStablePositionInvoked"))
            Invoke("SetWaitStablePositionInvoked", TimeToGetUp);
        if (!Hips->parent()) SetTransformRotationToBodyDirection();
        // The root follows the body, so the player gets up where the fall ended.
        transform()->SetPosition(Hips->position());
        break;
    case RagdollState::WaitStablePosition:
        // Reattached before the pose is recorded, because the stored values are local and have to
        // refer to the same parent as the animated pose.
        if (HipsParent) Hips->SetParent(HipsParent.get());
        for (BoneTransformInfo& b : bones) {
            if (!b.Transform) continue;
            b.StoredPosition = b.Transform->localPosition();
            b.StoredRotation = b.Transform->localRotation();
        }
        // GetUp picks its clip by the belly test of the previous Update, since the ray is cast
        // after this switch.
        GetUp();
        State = RagdollState::BlendToAnim;
        break;
    case RagdollState::BlendToAnim:
        break;
    }

    // The rig's hips face forward out of the belly: ground right in front of them means face down.
    GetUpFromBelly = Physics::Raycast(Hips->position(), Hips->forward(), 0.5f, groundLayers_);
}

void AdvancedRagdollController::LateUpdate() {
    if (inert_ || State != RagdollState::BlendToAnim) return;
    for (BoneTransformInfo& b : bones) {
        Transform* t = b.Transform.get();
        if (!t) continue;
        // A weight of 1 gives the recorded pose and 0 the animated one. This has to follow the
        // animator's pose for the frame, which would otherwise overwrite it.
        t->SetLocalPosition(SlerpVector(t->localPosition(), b.StoredPosition, BlendAmount));
        t->SetLocalRotation(Quaternion::Slerp(t->localRotation(), b.StoredRotation, BlendAmount));
    }
    // At the default BlendSpeed of 2 the blend lasts half a second: a 0.02 s frame takes 0.04 off
    // the weight.
    BlendAmount = Mathf::Max(0.f, BlendAmount - BlendSpeed * Time::deltaTime());
    if (BlendAmount <= 0.f) State = RagdollState::Animated;
}

// ---------------------------------------------------------------------------------------------
// Switching and getting up

void AdvancedRagdollController::SetActiveRagdoll(bool Enabled, bool Inertia) {
    if (inert_) return;
    // Bones and animator are switched in opposite directions: kinematic bones follow the
    // animation, while free ones need the animator off.
    for (const auto& b : RagdollBones)
        if (b) b->isKinematic = !Enabled;
    RagdollEnabled = Enabled;
    animator->SetEnabled(!Enabled);
    if (Inertia) {
        // Read before the root is made kinematic below, so the bones carry on with the speed the
        // player had.
        const Vector3 v = rigidBody ? rigidBody->velocity() : Vector3::zero();
        for (const auto& b : RagdollBones) {
            if (!b) continue;
            b->SetVelocity(v);
            b->SetAngularVelocity(Vector3::zero());
            b->angularDrag = RagdollDrag;
        }
    }
    if (Enabled) {
        player->DisableLocomotion();
        player->IsDriving = false;
        // Any vehicle in the player's area is switched off, whether or not the player was driving
        // it.
        if (Vehicle* v = player->VehicleInArea.get()) v->IsOn = false;
        if (rigidBody) rigidBody->isKinematic = true;
    } else if (rigidBody) {
        rigidBody->isKinematic = false;
    }
    if (rigidBody) rigidBody->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    if (auto* capsule = GetComponent<CapsuleCollider>()) capsule->SetEnabled(enabled());
}

Vector3 AdvancedRagdollController::BodyDirection() {
    if (!Hips || !Head) return Vector3::zero();
    // Points from head to hips on the level, the way a body on its back will face. Head at z = 0
    // and hips at z = -0.6 give (0, 0, -1), turned to (0, 0, 1) for a body on its belly.
    Vector3 d = Hips->position() - Head->position();
    d.y = 0.f;
    d = d.magnitude() > 1e-5f ? d.normalized() : Vector3::zero();
    return GetUpFromBelly ? -d : d;
}

void AdvancedRagdollController::SetTransformRotationToBodyDirection() {
    Transform& root = *transform();
    const Vector3 dir = BodyDirection();
    // A body lying with head and hips one above the other gives no direction to turn to.
    if (dir.sqrMagnitude() < 1e-10f) return;
    root.SetRotation(Quaternion::FromToRotation(root.forward(), dir) * root.rotation());
    // With the hips under the root, the line above has swung the body along, and this turns it
    // back. With the hips detached, both directions already agree and nothing turns.
    if (Hips) Hips->SetRotation(Quaternion::FromToRotation(BodyDirection(), root.forward()) * Hips->rotation());
    // Removes any tilt, so the root stands upright and keeps only its heading.
    root.SetRotation(Quaternion::FromToRotation(root.up(), Vector3::up()) * root.rotation());
}

void AdvancedRagdollController::GetUp() {
    SetTransformRotationToBodyDirection();
    SetActiveRagdoll(false, false);
    // Full weight on the recorded pose hides the jump to the first frame of the clip started
    // below.
    BlendAmount = 1.f;
    animator->Play(GetUpFromBelly ? "Get Up From Belly" : "Get Up From Back", 0, 0.f);
}

void AdvancedRagdollController::SetWaitStablePositionInvoked() { State = RagdollState::WaitStablePosition; }
