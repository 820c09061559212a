// Animator: the root-motion pass and the inverse-kinematics pass (limb goals, look-at, body).
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using HB = HumanBodyBones;

// Whether a component's class overrides OnAnimatorMove: only then is root motion handed to it
// instead of moving the object. g++ resolves a bound virtual to its final function address.
bool overridesOnAnimatorMove(Component* c) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Fn = void (*)(Component*);
    static const Fn base = reinterpret_cast<Fn>(&Component::OnAnimatorMove);
    return reinterpret_cast<Fn>(c->*(&Component::OnAnimatorMove)) != base;
#pragma GCC diagnostic pop
#else
    (void)c;
    return true;
#endif
}

struct Limb {
    HB upper, mid, end;
    bool arm;
};
constexpr Limb kLimbs[kIKGoalCount] = {
    {HB::LeftUpperLeg, HB::LeftLowerLeg, HB::LeftFoot, false},
    {HB::RightUpperLeg, HB::RightLowerLeg, HB::RightFoot, false},
    {HB::LeftUpperArm, HB::LeftLowerArm, HB::LeftHand, true},
    {HB::RightUpperArm, HB::RightLowerArm, HB::RightHand, true},
};

int goalIndex(AvatarIKGoal g) {
    int i = static_cast<int>(g);
    return i >= 0 && i < kIKGoalCount ? i : -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Root motion

void Animator::RootMotionPass() {
    if (!bound_) return;
    Transform* root = transform();
    Transform* hips = bones_[static_cast<int>(HB::Hips)].get();
    Transform* space = hips && hips->parent() ? hips->parent() : root;
    deltaPosition_ = space->TransformVector(rootDeltaLocal_);
    const Quaternion pr = space->rotation();
    deltaRotation_ = (pr * Quaternion::AngleAxis(rootDeltaYaw_, Vector3::up()) * pr.Inverse()).Normalized();
    velocity_ = lastPassSeconds_ > 0.0f ? deltaPosition_ / lastPassSeconds_ : Vector3::zero();

    Ref<Animator> self(this);
    GameObject* go = gameObject();
    bool handled = false;
    // Index loop: a handler may add components to the object.
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (c == this || c->life().destroyed || !c->isActiveAndEnabled() || !overridesOnAnimatorMove(c)) continue;
        handled = true;
        c->OnAnimatorMove();
        if (!self) return;
    }
    if (!handled && applyRootMotion) ApplyBuiltinRootMotion();
}

void Animator::ApplyBuiltinRootMotion() {
    Transform* root = transform();
    if (deltaPosition_.sqrMagnitude() > 0.0f) root->SetPosition(root->position() + deltaPosition_);
    if (!(deltaRotation_ == Quaternion::identity())) root->SetRotation(deltaRotation_ * root->rotation());
}

// ---------------------------------------------------------------------------------------------
// Inverse kinematics

void Animator::CaptureGoals() {
    // The animated goal pose is read only for the goals someone asks about: reading world poses
    // of the arms and legs costs hierarchy walks a foot-only pass need not pay.
    for (auto& s : goals_) {
        s.positionWeight = s.rotationWeight = 0.0f;
        s.positionKnown = s.rotationKnown = false;
    }
    bodyShift_ = Vector3::zero();
    lookAtWeight_ = 0.0f;
}

void Animator::CaptureGoal(int g) const {
    IKGoalState& s = goals_[g];
    if (s.positionKnown && s.rotationKnown) return;
    Transform* end = bones_[static_cast<int>(kLimbs[g].end)].get();
    // A moved body carried the whole limb with it; take the shift back out to report the pose the
    // animation gave.
    if (!s.positionKnown) s.position = end ? end->position() - bodyShift_ : Vector3::zero();
    if (!s.rotationKnown) s.rotation = end ? end->rotation() : Quaternion::identity();
    s.positionKnown = s.rotationKnown = true;
}

void Animator::IKPass() {
    if (!bound_) return;
    CaptureGoals();
    Ref<Animator> self(this);
    GameObject* go = gameObject();
    inIKPass_ = true;
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (c == this || c->life().destroyed || !c->isActiveAndEnabled()) continue;
        c->OnAnimatorIK(0);
        if (!self) return;
    }
    inIKPass_ = false;
    // A skeleton left in last pass's pose already carries that pass's IK; solving again would
    // bend it twice.
    if (!isHuman() || !posing_) return;
    SolveLookAt();
    for (int g = 0; g < kIKGoalCount; ++g) SolveLimb(static_cast<AvatarIKGoal>(g));
}

void Animator::SolveLimb(AvatarIKGoal goal) {
    const int g = goalIndex(goal);
    IKGoalState& s = goals_[g];
    if (s.positionWeight <= 0.0f && s.rotationWeight <= 0.0f) return;
    Transform* upper = bones_[static_cast<int>(kLimbs[g].upper)].get();
    Transform* mid = bones_[static_cast<int>(kLimbs[g].mid)].get();
    Transform* end = bones_[static_cast<int>(kLimbs[g].end)].get();
    if (!upper || !mid || !end) return;
    // A goal weighted but never placed stays where the pose has it.
    if (!s.positionKnown) s.position = end->position(), s.positionKnown = true;
    if (!s.rotationKnown) s.rotation = end->rotation(), s.rotationKnown = true;
    // Knees bend toward the body's front, elbows toward its back.
    Vector3 pole = transform()->forward() * (kLimbs[g].arm ? -1.0f : 1.0f);
    TwoBoneIK::Solve(*upper, *mid, *end, s.position, s.positionWeight, s.rotation, s.rotationWeight, pole);
}

void Animator::SolveLookAt() {
    if (lookAtWeight_ <= 0.0f || !lookAtPosition_.IsFinite()) return;
    const HB bodyBones[] = {HB::Spine, HB::Chest, HB::UpperChest};
    const HB headBones[] = {HB::Neck, HB::Head};
    Transform* chain[5];
    bool isBody[5];
    int n = 0, nBody = 0;
    for (HB b : bodyBones)
        if (Transform* t = bones_[static_cast<int>(b)].get()) chain[n] = t, isBody[n++] = true, ++nBody;
    int firstHead = n;
    for (HB b : headBones)
        if (Transform* t = bones_[static_cast<int>(b)].get()) chain[n] = t, isBody[n++] = false;
    const int nHead = n - firstHead;
    if (n == 0) return;
    int chainBone[5];
    {
        int k = 0;
        for (HB b : bodyBones)
            if (bones_[static_cast<int>(b)]) chainBone[k++] = static_cast<int>(b);
        for (HB b : headBones)
            if (bones_[static_cast<int>(b)]) chainBone[k++] = static_cast<int>(b);
    }

    // Each bone takes a share of what is left of the turn, so that after the body bones the
    // chain has turned by the body weight and after the head bones by the head weight (both
    // scaled by the overall weight). The residual is the fraction of the turn still to go.
    const float W = Mathf::Clamp01(lookAtWeight_);
    const float bw = Mathf::Clamp01(lookAtBody_), hw = Mathf::Clamp01(lookAtHead_);
    const float maxAngle = (1.0f - Mathf::Clamp01(lookAtClamp_)) * 180.0f;
    const Vector3 facing = transform()->forward();
    float residual = 1.0f;
    const float bodyResidual = 1.0f - bw;
    const float headResidual = Mathf::Min(bodyResidual, 1.0f - hw);
    int bodyIndex = 0, headIndex = 0;
    for (int k = 0; k < n; ++k) {
        float target;
        if (isBody[k]) {
            target = 1.0f - bw * static_cast<float>(++bodyIndex) / static_cast<float>(nBody);
        } else {
            ++headIndex;
            target = bodyResidual + (headResidual - bodyResidual) * static_cast<float>(headIndex) / static_cast<float>(nHead);
        }
        target = 1.0f - W * (1.0f - target);
        // Nothing left to go means "aim exactly": it also takes out the small parallax between
        // a bone that aimed from lower down and this one.
        float share = target <= 1e-6f ? 1.0f : residual > 1e-6f ? 1.0f - target / residual : 0.0f;
        residual = target;
        if (share <= 0.0f) continue;
        Transform* t = chain[k];
        Vector3 want = lookAtPosition_ - t->position();
        if (want.sqrMagnitude() < 1e-10f) continue;
        // Clamp the wanted direction to a cone about the body's facing.
        float off = Vector3::Angle(facing, want);
        if (maxAngle < 180.0f && off > maxAngle) {
            Vector3 axis = Vector3::Cross(facing, want);
            if (axis.sqrMagnitude() < 1e-12f) axis = transform()->up();
            want = Quaternion::AngleAxis(maxAngle, axis) * facing;
        }
        Vector3 have = t->rotation() * boneForward_[chainBone[k]];
        Quaternion full = Quaternion::FromToRotation(have, want);
        t->SetRotation(Quaternion::Slerp(Quaternion::identity(), full, Mathf::Clamp01(share)) * t->rotation());
    }
}

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    int g = goalIndex(goal);
    if (g < 0) return;
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    if (!position.IsFinite()) return static_cast<void>(Diag::Error(Label() + ": SetIKPosition: refused a non-finite position"));
    goals_[g].position = position;
    goals_[g].positionKnown = true;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    int g = goalIndex(goal);
    if (g < 0) return;
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    if (!rotation.IsFinite()) return static_cast<void>(Diag::Error(Label() + ": SetIKRotation: refused a non-finite rotation"));
    goals_[g].rotation = rotation.Normalized();
    goals_[g].rotationKnown = true;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    int g = goalIndex(goal);
    if (g < 0) return;
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    goals_[g].positionWeight = std::isfinite(weight) ? Mathf::Clamp01(weight) : 0.0f;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    int g = goalIndex(goal);
    if (g < 0) return;
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    goals_[g].rotationWeight = std::isfinite(weight) ? Mathf::Clamp01(weight) : 0.0f;
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    int g = goalIndex(goal);
    if (g < 0) return Vector3::zero();
    if (inIKPass_ && !goals_[g].positionKnown) CaptureGoal(g);
    return goals_[g].position;
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    int g = goalIndex(goal);
    if (g < 0) return Quaternion::identity();
    if (inIKPass_ && !goals_[g].rotationKnown) CaptureGoal(g);
    return goals_[g].rotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    int g = goalIndex(goal);
    return g < 0 ? 0.0f : goals_[g].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    int g = goalIndex(goal);
    return g < 0 ? 0.0f : goals_[g].rotationWeight;
}

void Animator::SetLookAtPosition(const Vector3& position) {
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    if (!position.IsFinite()) return static_cast<void>(Diag::Error(Label() + ": SetLookAtPosition: refused a non-finite position"));
    lookAtPosition_ = position;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    auto clean = [](float v, float fallback) { return std::isfinite(v) ? Mathf::Clamp01(v) : fallback; };
    lookAtWeight_ = clean(weight, 0.0f);
    lookAtBody_ = clean(bodyWeight, 0.0f);
    lookAtHead_ = clean(headWeight, 1.0f);
    lookAtEyes_ = clean(eyesWeight, 0.0f);
    lookAtClamp_ = clean(clampWeight, 0.5f);
}

Vector3 Animator::bodyPosition() {
    Transform* hips = GetBoneTransform(HB::Hips);
    return hips ? hips->position() : transform()->position();
}

Quaternion Animator::bodyRotation() {
    Transform* hips = GetBoneTransform(HB::Hips);
    return hips ? hips->rotation() : transform()->rotation();
}

void Animator::SetBodyPosition(const Vector3& position) {
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    Transform* hips = GetBoneTransform(HB::Hips);
    if (!hips) return WarnOnce("body", "bodyPosition needs a humanoid avatar with Hips");
    if (!position.IsFinite()) return static_cast<void>(Diag::Error(Label() + ": SetBodyPosition: refused a non-finite position"));
    // Goals read after this still report the pose the animation gave. A move only translates the
    // limbs, so the shift is kept and taken back out when a goal is first read, instead of
    // walking all four limbs now for goals a foot-only pass never asks about.
    bodyShift_ += position - hips->position();
    hips->SetPosition(position);
}

void Animator::SetBodyRotation(const Quaternion& rotation) {
    if (!inIKPass_) return WarnOnce("ik-outside", "IK goals are set inside OnAnimatorIK only");
    Transform* hips = GetBoneTransform(HB::Hips);
    if (!hips) return WarnOnce("body", "bodyRotation needs a humanoid avatar with Hips");
    if (!rotation.IsFinite()) return static_cast<void>(Diag::Error(Label() + ": SetBodyRotation: refused a non-finite rotation"));
    // Goals read after this still report the pose the animation gave.
    for (int g = 0; g < kIKGoalCount; ++g) CaptureGoal(g);
    hips->SetRotation(rotation);
}

}  // namespace engine
