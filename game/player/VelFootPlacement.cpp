/*
 * Keeps a humanoid's feet on uneven ground and lowers its hips so that both can reach. A
 * base-layer inverse-kinematics pass casts spheres down from the feet and the body, eases foot
 * positions and tilts toward the ground found, then moves the hips and hands the foot goals to the
 * animator. LateUpdate stores the foot axes of the finished pose, which the next pass uses to aim
 * its casts. Bones and ground markers must exist first; without them a pass does nothing. The
 * player controller steers it through SmoothIKTransition, BlockBodyPositioning and
 * EnableDynamicBodyPlacing.
 */
#include "game/player/VelFootPlacement.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"

using namespace engine;

using VFP = VelFootPlacement;

BRAWLER_COMPONENT(VelFootPlacement, Component) {
    r.Field("BlockBodyPositioning", &VFP::BlockBodyPositioning);
    r.Field("anim", &VFP::anim);
    r.Field("RightFootPlaceBase", &VFP::RightFootPlaceBase);
    r.Field("LeftFootPlaceBase", &VFP::LeftFootPlaceBase);
    r.Field("SmothedLeftFootPosition", &VFP::SmothedLeftFootPosition);
    r.Field("SmothedRightFootPosition", &VFP::SmothedRightFootPosition);
    r.Field("SmothedLeftFootRotation", &VFP::SmothedLeftFootRotation);
    r.Field("SmothedRightFootRotation", &VFP::SmothedRightFootRotation);
    r.Field("EnableFootPlacement", &VFP::EnableFootPlacement);
    r.Field("GroundLayers", &VFP::GroundLayers);
    r.Field("LeftFoot", &VFP::LeftFoot);
    r.Field("LeftFootBase_UP", &VFP::LeftFootBase_UP);
    r.Field("RightFoot", &VFP::RightFoot);
    r.Field("RightFootBase_UP", &VFP::RightFootBase_UP);
    r.Field("RaycastMaxDistance", &VFP::RaycastMaxDistance);
    r.Field("RaycastHeight", &VFP::RaycastHeight);
    r.Field("FootHeight", &VFP::FootHeight);
    r.Field("LeftFootHeight", &VFP::LeftFootHeight);
    r.Field("RightFootHeight", &VFP::RightFootHeight);
    r.Field("MaxStepHeight", &VFP::MaxStepHeight);
    r.Field("UseDynamicFootPlacing", &VFP::UseDynamicFootPlacing);
    r.Field("LeftFootHeightCurveName", &VFP::LeftFootHeightCurveName);
    r.Field("RightFootHeightCurveName", &VFP::RightFootHeightCurveName);
    r.Field("AnimationLeftFootPositionY", &VFP::AnimationLeftFootPositionY);
    r.Field("AnimationRightFootPositionY", &VFP::AnimationRightFootPositionY);
    r.Field("SmoothIKTransition", &VFP::SmoothIKTransition);
    r.Field("FootHeightMultiplier", &VFP::FootHeightMultiplier);
    r.Field("GlobalWeight", &VFP::GlobalWeight);
    r.Field("TransitionIKtoFKWeight", &VFP::TransitionIKtoFKWeight);
    r.Field("LeftFootHeightFromGround", &VFP::LeftFootHeightFromGround);
    r.Field("RightFootHeightFromGround", &VFP::RightFootHeightFromGround);
    r.Field("LeftFootRotationWeight", &VFP::LeftFootRotationWeight);
    r.Field("RightFootRotationWeight", &VFP::RightFootRotationWeight);
    r.Field("LeftHit", &VFP::LeftHit);
    r.Field("RightHit", &VFP::RightHit);
    r.Field("radius", &VFP::radius);
    r.Field("EnableDynamicBodyPlacing", &VFP::EnableDynamicBodyPlacing);
    r.Field("UpAndDownForce", &VFP::UpAndDownForce);
    r.Field("MaxBodyCrouchHeight", &VFP::MaxBodyCrouchHeight);
    r.Field("JustCalculateBodyPosition", &VFP::JustCalculateBodyPosition);
    r.Field("KeepCharacterOnGround", &VFP::KeepCharacterOnGround);
    r.Field("RaycastDistanceToGround", &VFP::RaycastDistanceToGround);
    r.Field("BodyHeightPosition", &VFP::BodyHeightPosition);
    r.Field("Force", &VFP::Force);
    r.Field("MinBodyHeightPosition", &VFP::MinBodyHeightPosition);
    r.Field("MaxBodyPositionHeight", &VFP::MaxBodyPositionHeight);
    r.Field("TheresGroundBelow", &VFP::TheresGroundBelow);
    r.Field("GroundCheckRadius", &VFP::GroundCheckRadius);
    r.Field("LastBodyPositionY", &VFP::LastBodyPositionY);
    r.Field("NewAnimationBodyPosition", &VFP::NewAnimationBodyPosition);
    r.Field("BodyPositionOffset", &VFP::BodyPositionOffset);
    r.Field("Animation_Y_BodyPosition", &VFP::Animation_Y_BodyPosition);
    r.Field("GroundAngle", &VFP::GroundAngle);

    // Start and BodyPlacement pass StartFootPlacement and DisableBlock to Invoke as strings, so a
    // renamed method needs the same change here and there.
    r.Method("StartFootPlacement", &VFP::StartFootPlacement);
    r.Method("GetFootPlacementDependencies", &VFP::GetFootPlacementDependencies);
    r.Method("DisableBlock", &VFP::DisableBlock);
}

namespace {

// A miss is a hit record whose point is exactly zero, hence the fresh RaycastHit before a single
// cast. Ground touched exactly at the world origin counts as a miss too.
bool Found(const RaycastHit& h) { return !(h.point == Vector3::zero()); }

bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool SameCast(const SphereCastQuery& a, const SphereCastQuery& b) {
    return SameVector(a.origin, b.origin) && SameVector(a.direction, b.direction) && a.radius == b.radius &&
           a.maxDistance == b.maxDistance;
}

// Rate easing as everywhere in the game: Lerp toward the target by clamp01(rate x dt).
float Ease(float a, float b, float rate, float dt) { return Mathf::Lerp(a, b, Mathf::Clamp01(rate * dt)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void VelFootPlacement::Start() {
    Invoke("StartFootPlacement", 0.1f);
    GetFootPlacementDependencies();
}

void VelFootPlacement::StartFootPlacement() {
    if (LeftFootPlaceBase && LeftFoot) LeftFootPlaceBase->SetPosition(LeftFoot->position());
    if (RightFootPlaceBase && RightFoot) RightFootPlaceBase->SetPosition(RightFoot->position());
}

void VelFootPlacement::GetFootPlacementDependencies() {
    if (GroundLayers.value == 0) GroundLayers = LayerMask::GetMask({"Default"});
    // One foot set by hand skips the whole search, the markers and anim included, so those fields
    // must then be filled as well or OnAnimatorIK does nothing.
    if (LeftFoot || RightFoot) return;
    anim = GetComponent<Animator>();
    if (!anim) {
        Diag::Warning(transform()->Path() + ": VelFootPlacement.anim: the object has no Animator; the feet are not placed");
        return;
    }
    LeftFoot = anim->GetBoneTransform(HumanBodyBones::LeftFoot);
    RightFoot = anim->GetBoneTransform(HumanBodyBones::RightFoot);
    if (!LeftFoot || !RightFoot) {
        Diag::Warning(transform()->Path() + ": VelFootPlacement.LeftFoot/RightFoot: the skeleton has no foot bones; "
                      "the feet are not placed");
        LeftFoot = RightFoot = nullptr;
        return;
    }
    const Vector3 back = transform()->forward() * 0.1f;
    SmothedLeftFootPosition = LeftFoot->position() - back;
    SmothedRightFootPosition = RightFoot->position() - back;
    SmothedLeftFootRotation = LeftFoot->rotation();
    SmothedRightFootRotation = RightFoot->rotation();

    auto marker = [](const char* name, Transform* parent, const Vector3& at) {
        GameObject* go = GameObject::Create(name, parent);
        go->hideAndDontSave = true;
        go->transform()->SetPosition(at);
        return go->transform();
    };
    // These two stay in the world without a parent, since they mark the ground; the next two hang
    // under the feet and turn with them.
    LeftFootPlaceBase = marker("Left Foot Position", nullptr, LeftFoot->position());
    RightFootPlaceBase = marker("Right Foot Position", nullptr, RightFoot->position());
    LeftFootBase_UP = marker("Left Foot BASE UP", LeftFoot.get(), LeftFoot->position());
    RightFootBase_UP = marker("Right Foot BASE UP", RightFoot.get(), RightFoot->position());
}

void VelFootPlacement::DisableBlock() {
    BlockBodyPositioning = false;
    // Easing starts from the present animated height; a value from before a jump would drag the
    // hips from there.
    LastBodyPositionY = Animation_Y_BodyPosition;
}

// ---------------------------------------------------------------------------------------------
// Inverse-kinematics pass

void VelFootPlacement::OnAnimatorIK(int layerIndex) {
    if (layerIndex != 0 || !anim || !LeftFoot || !RightFoot || !LeftFootPlaceBase || !RightFootPlaceBase) return;
    // Runs even when its result is not used, because TransitionIKtoFKWeight is eased inside it;
    // behind the test below, a faded-out weight could not rise again.
    FootPlacementPositions();
    Animation_Y_BodyPosition = anim->bodyPosition().y;
    if (TransitionIKtoFKWeight < 0.1f || GlobalWeight < 0.01f || !Found(LeftHitPlaceBase) ||
        !Found(RightHitPlaceBase) || !EnableFootPlacement) {
        bodyCast_.pending = false;  // this pass's answer is not for a later call
        return;
    }
    const float y = transform()->position().y;
    // Height of the bone above the body's origin less FootHeight, capped at 1: a foot at 0.35 over
    // a body at 0 with FootHeight 0.1 gives 0.25. FootPlacementPositions has already run, so the
    // next pass uses it.
    AnimationLeftFootPositionY = Mathf::Min(std::fabs(y - (LeftFoot->position().y - FootHeight)), 1.f);
    AnimationRightFootPositionY = Mathf::Min(std::fabs(y - (RightFoot->position().y - FootHeight)), 1.f);
    BodyPlacement();
    PlaceFoot(AvatarIKGoal::LeftFoot, *LeftFoot, LeftHit, LeftHitPlaceBase, SmothedLeftFootPosition,
              SmothedLeftFootRotation, LeftFootRotationWeight);
    PlaceFoot(AvatarIKGoal::RightFoot, *RightFoot, RightHit, RightHitPlaceBase, SmothedRightFootPosition,
              SmothedRightFootRotation, RightFootRotationWeight);
}

void VelFootPlacement::PlaceFoot(AvatarIKGoal goal, Transform& foot, bool hit, const RaycastHit& ground,
                                 const Vector3& smoothed, const Quaternion& tilt, float tiltWeight) {
    // Ground above the reach of the cast start is a wall or a ledge, not a floor.
    if (!hit || ground.point.y >= transform()->position().y + RaycastHeight) return;
    const Vector3 f = foot.position();
    const float w = TransitionIKtoFKWeight * GlobalWeight;
    // The height alone is taken from the smoothed point; x and z stay with the animation, so the
    // stride is not held back by the easing.
    anim->SetIKPosition(goal, {f.x, smoothed.y, f.z});
    anim->SetIKPositionWeight(goal, w);
    anim->SetIKRotationWeight(goal, tiltWeight * w);
    // The tilt multiplies from the left, so it turns the animated foot about world axes and keeps
    // the pose the clip gave it.
    anim->SetIKRotation(goal, tilt * anim->GetIKRotation(goal));
}

// Inside a pass the bones do not yet show the solved pose, so the axes are stored here, after it,
// for the casts of the next frame.
void VelFootPlacement::LateUpdate() {
    auto keep = [](Transform* baseUp, FootAxes& out) {
        if (!baseUp) return;
        out.up = baseUp->up();
        out.forward = baseUp->forward();
        out.known = true;
    };
    keep(LeftFootBase_UP.get(), leftSolved_);
    keep(RightFootBase_UP.get(), rightSolved_);
}

VelFootPlacement::FootAxes VelFootPlacement::AxesOf(Transform* baseUp, const FootAxes& solved) const {
    if (solved.known) return solved;
    FootAxes a;
    const Transform& t = baseUp ? *baseUp : *transform();
    a.up = t.up();
    a.forward = t.forward();
    a.known = true;
    return a;
}

// The sphere starts RaycastHeight above the foot and 0.12 m ahead along it, and the length counts
// from that raised start: height 0.5 and distance 1.2 take its centre 0.7 below the foot bone.
SphereCastQuery VelFootPlacement::FootCast(Transform& foot, const FootAxes& axes) const {
    const Transform& body = *transform();
    const Vector3 ahead = axes.forward * 0.12f;
    return {foot.position() + body.up() * RaycastHeight + ahead, radius, -body.up(), RaycastMaxDistance};
}

SphereCastQuery VelFootPlacement::BodyGroundCast() const {
    const Transform& body = *transform();
    const Vector3 up = body.up();
    return {body.position() + up * RaycastDistanceToGround, GroundCheckRadius, -up, RaycastDistanceToGround + 0.2f};
}

void VelFootPlacement::PlaceMarker(Transform& marker, Transform& foot, const RaycastHit& hit, bool& flag) const {
    if (Found(hit)) {
        const Transform& body = *transform();
        marker.SetPosition(hit.point);
        marker.SetRotation(Quaternion::FromToRotation(body.up(), hit.normal) * body.rotation());
        flag = true;
    } else {
        marker.SetPosition(foot.position());
        flag = false;
    }
}

float VelFootPlacement::SlopeHeight(const FootAxes& axes) const {
    const Transform& body = *transform();
    const Vector3 from = axes.up, to = body.up();
    float s = Vector3::Angle(from, to);
    // Angle has no sign; the cross product gives it one about the body's right axis. An up axis
    // leaning 25 degrees forward gives -25, so FootHeight 0.1 becomes 0.15; leaning back gives
    // 0.05.
    if (Vector3::Dot(Vector3::Cross(from, to), body.right()) < 0.f) s = -s;
    return Mathf::Clamp(FootHeight + s / -500.f, -0.2f, 0.2f);
}

Vector3 VelFootPlacement::FootTarget(const RaycastHit& hit, Transform& marker, float slopeHeight, float lift) const {
    const Transform& body = *transform();
    Vector3 base, n;
    float h;
    // With the body at 0 and MaxStepHeight 0.5, ground at 0.4 is stepped on and ground at 0.6 is
    // not. Downward there is no bound here beyond the reach of the cast.
    if (hit.point.y < body.position().y + MaxStepHeight) {
        base = marker.position();
        n = hit.normal;
        h = slopeHeight;
    } else {
        // Too high to step on: keep the foot at the body's own level.
        base = body.position();
        n = body.up();
        h = FootHeight;
    }
    return base + n * h + body.up() * lift;
}

void VelFootPlacement::FootPlacementPositions() {
    const float dt = Time::deltaTime();
    // Each handle is looked up once; nothing is destroyed during the pass.
    Transform& leftFoot = *LeftFoot;
    Transform& rightFoot = *RightFoot;
    Transform& leftBase = *LeftFootPlaceBase;
    Transform& rightBase = *RightFootPlaceBase;
    // Dynamic mode takes the lift measured in an earlier pass; otherwise an animation curve gives
    // it, halved: a curve value of 1 aims at 0.5.
    if (UseDynamicFootPlacing) {
        LeftFootHeightFromGround = AnimationLeftFootPositionY * FootHeightMultiplier;
        RightFootHeightFromGround = AnimationRightFootPositionY * FootHeightMultiplier;
    } else {
        LeftFootHeightFromGround = Ease(LeftFootHeightFromGround, 0.5f * anim->GetFloat(LeftFootHeightCurveName), 20.f, dt);
        RightFootHeightFromGround = Ease(RightFootHeightFromGround, 0.5f * anim->GetFloat(RightFootHeightCurveName), 20.f, dt);
    }

    const FootAxes leftAxes = AxesOf(LeftFootBase_UP.get(), leftSolved_);
    const FootAxes rightAxes = AxesOf(RightFootBase_UP.get(), rightSolved_);
    const SphereCastQuery casts[3] = {FootCast(leftFoot, leftAxes), FootCast(rightFoot, rightAxes), BodyGroundCast()};
    RaycastHit hits[3];
    // One batch serves the three casts. The body's answer is kept with its query and mask, for
    // BodyPlacement to take instead of casting again.
    Physics::SphereCastBatch(casts, hits, GroundLayers);
    LeftHitPlaceBase = hits[0];
    RightHitPlaceBase = hits[1];
    bodyCast_ = {casts[2], hits[2], GroundLayers, true};
    PlaceMarker(leftBase, leftFoot, LeftHitPlaceBase, LeftHit);
    PlaceMarker(rightBase, rightFoot, RightHitPlaceBase, RightHit);

    LeftFootHeight = SlopeHeight(leftAxes);
    RightFootHeight = SlopeHeight(rightAxes);

    if (LeftHit) {
        const Vector3 target = FootTarget(LeftHitPlaceBase, leftBase, LeftFootHeight, LeftFootHeightFromGround);
        SmothedLeftFootPosition = Vector3::Lerp(SmothedLeftFootPosition, target, Mathf::Clamp01(15.f * dt));
    } else {
        // With no ground the smoothed point rides on the animated foot, so the next hit eases from
        // there and not from a spot left behind.
        SmothedLeftFootPosition = leftFoot.position();
    }
    if (RightHit) {
        const Vector3 target = FootTarget(RightHitPlaceBase, rightBase, RightFootHeight, RightFootHeightFromGround);
        SmothedRightFootPosition = Vector3::Lerp(SmothedRightFootPosition, target, Mathf::Clamp01(20.f * dt));
    } else {
        SmothedRightFootPosition = rightFoot.position();
    }

    // Turn from world up to the normal, scaled by GlobalWeight: 30 degrees at 0.5 give 15. A miss
    // has a zero normal and level ground a zero axis; neither defines a turn, so both give
    // identity.
    auto tilt = [this](const Vector3& normal) {
        if (normal.sqrMagnitude() < 1e-12f) return Quaternion::identity();
        const Vector3 axis = Vector3::Cross(Vector3::up(), normal);
        if (axis.sqrMagnitude() < 1e-12f) return Quaternion::identity();
        return Quaternion::AngleAxis(Vector3::Angle(Vector3::up(), normal) * GlobalWeight, axis);
    };
    // Replaces the rotation PlaceMarker set: from here the marker holds the slope alone, without
    // the body's heading, as PlaceFoot needs it.
    leftBase.SetRotation(tilt(LeftHitPlaceBase.normal));
    rightBase.SetRotation(tilt(RightHitPlaceBase.normal));
    SmothedLeftFootRotation = Quaternion::Lerp(SmothedLeftFootRotation, leftBase.rotation(), Mathf::Clamp01(20.f * dt));
    SmothedRightFootRotation = Quaternion::Lerp(SmothedRightFootRotation, rightBase.rotation(), Mathf::Clamp01(20.f * dt));

    // A lifted foot stops following the slope.
    LeftFootRotationWeight = LeftFootHeightFromGround < 0.3f ? Ease(LeftFootRotationWeight, 1.f, 8.f, dt)
                                                             : Ease(LeftFootRotationWeight, 0.f, 1.f, dt);
    RightFootRotationWeight = RightFootHeightFromGround < 0.3f ? Ease(RightFootRotationWeight, 1.f, 8.f, dt)
                                                               : Ease(RightFootRotationWeight, 0.f, 1.f, dt);
    // From 1 the fade at rate 5 passes the 0.1 limit of OnAnimatorIK after about 0.46 s; until
    // then the feet can still be placed, at falling weight.
    TransitionIKtoFKWeight = Ease(TransitionIKtoFKWeight, SmoothIKTransition ? 1.f : 0.f, 5.f, dt);
}

void VelFootPlacement::BodyPlacement() {
    const float dt = Time::deltaTime();
    Transform& body = *transform();
    const Vector3 up = body.up();
    const SphereCastQuery cast = BodyGroundCast();
    if (bodyCast_.pending && SameCast(bodyCast_.query, cast) && bodyCast_.mask.value == GroundLayers.value) {
        HitGroundBodyPlacement = bodyCast_.hit;
    } else {
        HitGroundBodyPlacement = RaycastHit{};
        Physics::SphereCast(cast.origin, cast.radius, cast.direction, HitGroundBodyPlacement, cast.maxDistance,
                            GroundLayers);
    }
    bodyCast_.pending = false;
    TheresGroundBelow = Found(HitGroundBodyPlacement);
    GroundAngle = HitGroundBodyPlacement.normal.sqrMagnitude() > 1e-12f
                      ? Vector3::Angle(Vector3::up(), HitGroundBodyPlacement.normal)
                      : 0.f;

    if (KeepCharacterOnGround) {
        BodyHeightPosition = Mathf::Clamp(BodyHeightPosition, MinBodyHeightPosition, MaxBodyPositionHeight);
        if (TheresGroundBelow) {
            Vector3 p = body.position();
            // The target is the ground less BodyHeightPosition: ground at 1 and 0.1 give 0.9. With
            // the fixed time step each pass closes the same share, a fifth at Force 10 and a step
            // of 0.02.
            p.y = Mathf::Lerp(p.y, HitGroundBodyPlacement.point.y - BodyHeightPosition, Force * Time::fixedDeltaTime());
            body.SetPosition(p);
        }
    }
    // The controller may raise the block again on later calls; IsInvoking keeps one release
    // pending and not a new one for each pass.
    if (TheresGroundBelow && BlockBodyPositioning && !IsInvoking("DisableBlock")) Invoke("DisableBlock", 0.5f);

    const Vector3 hips = anim->bodyPosition();
    if (EnableDynamicBodyPlacing && !BlockBodyPositioning) {
        // A last height of 0 means none is known yet. This pass then stores the animated one and
        // moves nothing, so the easing has a start.
        if (!Found(LeftHitPlaceBase) || !Found(RightHitPlaceBase) || LastBodyPositionY == 0.f) {
            BodyPositionOffset = 0.f;
            LastBodyPositionY = Animation_Y_BodyPosition;
            NewAnimationBodyPosition = hips;
            return;
        }
        const float y = body.position().y;
        const float a = (LeftHitPlaceBase.point.y - y) - 0.5f * RightFootHeightFromGround;
        const float b = (RightHitPlaceBase.point.y - y) - 0.5f * LeftFootHeightFromGround;
        // The lower result decides, and the range lets the hips sink but not rise. Ground at -0.3
        // left and 0 right, with no lift and MaxBodyCrouchHeight 0.25, gives -0.25.
        BodyPositionOffset = Mathf::Clamp(Mathf::Min(a, b), -MaxBodyCrouchHeight, 0.f);
        NewAnimationBodyPosition = hips + up * BodyPositionOffset;
        NewAnimationBodyPosition.y =
            Ease(LastBodyPositionY, NewAnimationBodyPosition.y, UpAndDownForce + GroundAngle / 20.f, dt);
        // A teleport (or a jump cut) of a metre or more resynchronises instead of sliding there.
        if (!JustCalculateBodyPosition && std::fabs(Animation_Y_BodyPosition - LastBodyPositionY) < 1.f)
            anim->SetBodyPosition(NewAnimationBodyPosition);
        // Read back from the animator: if the move was left out, this is the animated height, and
        // the next pass eases from it.
        LastBodyPositionY = anim->bodyPosition().y;
    } else if (TheresGroundBelow && !BlockBodyPositioning) {
        NewAnimationBodyPosition = hips + up * BodyPositionOffset;
        // With dynamic placing off, as in a crouch, the height eases back to the animated one, so
        // hips lowered a moment ago do not jump up.
        NewAnimationBodyPosition.y = Ease(LastBodyPositionY, Animation_Y_BodyPosition, UpAndDownForce, dt);
        anim->SetBodyPosition(NewAnimationBodyPosition);
        LastBodyPositionY = anim->bodyPosition().y;
    }
}
