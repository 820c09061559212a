#pragma once
// Plants the player's feet on uneven ground during the inverse-kinematics pass: a small sphere
// cast under each foot, a smoothed target per foot (ground point plus the foot's animated lift),
// the feet tilted to the slope, and the hips lowered so the lower foot can reach its ground.
// The player switches it between active, fading and blocked every frame.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"

class VelFootPlacement : public engine::Component {
public:
    // ---- Scene data and pass results -------------------------------------------------------
    bool BlockBodyPositioning = false;         // hips placement suspended (player; DisableBlock clears)
    engine::Ref<engine::Animator> anim;        // the body's state machine (at start)
    engine::RaycastHit LeftHitPlaceBase;       // ground under the left foot this pass
    engine::RaycastHit RightHitPlaceBase;      // ground under the right foot this pass
    engine::Ref<engine::Transform> RightFootPlaceBase;  // hidden marker "Right Foot Position"
    engine::Ref<engine::Transform> LeftFootPlaceBase;   // hidden marker "Left Foot Position"
    engine::Vector3 SmothedLeftFootPosition;   // m, world: smoothed left foot target
    engine::Vector3 SmothedRightFootPosition;  // m, world
    engine::Quaternion SmothedLeftFootRotation;   // smoothed ground tilt of the left foot
    engine::Quaternion SmothedRightFootRotation;
    bool EnableFootPlacement = true;           // foot IK on
    engine::LayerMask GroundLayers;            // layers of the foot and body casts ("Default" when empty)
    engine::Ref<engine::Transform> LeftFoot;   // foot bones (at start)
    engine::Ref<engine::Transform> LeftFootBase_UP;   // hidden "Left Foot BASE UP" under the left foot
    engine::Ref<engine::Transform> RightFoot;
    engine::Ref<engine::Transform> RightFootBase_UP;  // hidden "Right Foot BASE UP"
    float RaycastMaxDistance = 2.f;            // m, length of the foot casts
    float RaycastHeight = 1.f;                 // m above the foot: cast start; highest ground a foot is put on
    float FootHeight = 0.08f;                  // m, ankle above the sole
    float LeftFootHeight = 0.f;                // m, ankle height for the slope under the foot, -0.2..0.2
    float RightFootHeight = 0.f;
    float MaxStepHeight = 0.6f;                // m above the body's origin: highest ground used as a foot base
    bool UseDynamicFootPlacing = true;         // lift from the animated pose (else from two float parameters)
    std::string LeftFootHeightCurveName = "LeftFootHeight";    // float parameter of the left lift curve
    std::string RightFootHeightCurveName = "RightFootHeight";
    float AnimationLeftFootPositionY = 0.f;    // m, animated lift, 0..1
    float AnimationRightFootPositionY = 0.f;
    bool SmoothIKTransition = true;            // fade the foot IK in (true) or out (player, every frame)
    float FootHeightMultiplier = 0.6f;         // scales the animated lift
    float GlobalWeight = 1.f;                  // 0..1, overall foot IK weight; scales the tilt
    float TransitionIKtoFKWeight = 0.f;        // 0..1, the faded weight
    float LeftFootHeightFromGround = 0.f;      // m, lift above the ground
    float RightFootHeightFromGround = 0.f;
    float LeftFootRotationWeight = 0.f;        // 0..1, weight of the tilt
    float RightFootRotationWeight = 0.f;
    bool LeftHit = false;                      // the cast found ground
    bool RightHit = false;
    float radius = 0.1f;                       // m, foot cast radius
    bool EnableDynamicBodyPlacing = true;      // lower the hips (player, every frame)
    float UpAndDownForce = 10.f;               // per second, hips height rate
    float MaxBodyCrouchHeight = 0.65f;         // m, most the hips go down
    bool JustCalculateBodyPosition = false;    // compute the hips position without applying it
    bool KeepCharacterOnGround = false;        // pull the object down onto the ground below
    float RaycastDistanceToGround = 1.2f;      // m, body cast start height; length this + 0.2
    float BodyHeightPosition = 0.01f;          // m below the ground hit the object is pulled to
    float Force = 10.f;                        // per second, rate of that pull
    float MinBodyHeightPosition = 0.005f;      // m
    float MaxBodyPositionHeight = 1.f;         // m
    bool TheresGroundBelow = false;            // the body cast found ground
    float GroundCheckRadius = 0.1f;            // m, body cast radius
    engine::RaycastHit HitGroundBodyPlacement; // body cast result
    float LastBodyPositionY = 0.f;             // m, hips height applied last pass
    engine::Vector3 NewAnimationBodyPosition;  // m, hips position computed this pass
    float BodyPositionOffset = 0.f;            // m along up, -MaxBodyCrouchHeight..0
    float Animation_Y_BodyPosition = 0.f;      // m, the animation's hips height this pass
    float GroundAngle = 0.f;                   // deg between world up and the ground under the body

    // ---- Operations ------------------------------------------------------------------------
    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
    void LateUpdate() override;

    void StartFootPlacement();
    void GetFootPlacementDependencies();
    void FootPlacementPositions();
    void BodyPlacement();
    void DisableBlock();

private:
    // The BASE UP markers' axes as the last pass left the feet (after the limbs were solved); the
    // pass itself sees the freshly animated pose, whose feet have not been tilted yet.
    struct FootAxes {
        engine::Vector3 up, forward;
        bool known = false;
    };
    FootAxes AxesOf(engine::Transform* baseUp, const FootAxes& solved) const;
    FootAxes leftSolved_, rightSolved_;

    // The feet's casts and the body's ground cast lie within a metre of each other, so they are
    // asked of the physics in one batch; the body's answer waits here for BodyPlacement, which
    // takes it only when its own cast would be the same one.
    struct BodyCast {
        engine::SphereCastQuery query;
        engine::RaycastHit hit;
        engine::LayerMask mask;
        bool pending = false;
    };
    BodyCast bodyCast_;

    engine::SphereCastQuery FootCast(engine::Transform& foot, const FootAxes& axes) const;
    engine::SphereCastQuery BodyGroundCast() const;
    void PlaceMarker(engine::Transform& marker, engine::Transform& foot, const engine::RaycastHit& hit, bool& flag) const;
    float SlopeHeight(const FootAxes& axes) const;
    engine::Vector3 FootTarget(const engine::RaycastHit& hit, engine::Transform& marker, float slopeHeight,
                               float lift) const;
    void PlaceFoot(engine::AvatarIKGoal goal, engine::Transform& foot, bool hit, const engine::RaycastHit& ground,
                   const engine::Vector3& smoothed, const engine::Quaternion& tilt, float tiltWeight);
};
