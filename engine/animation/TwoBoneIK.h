#pragma once
// Analytic two-bone inverse kinematics (thigh-shin-foot, upper arm-forearm-hand). The middle
// joint's bend is set by the law of cosines, then the upper bone is swung so the chain's end
// lands on the goal. The bend plane is the one the chain already bends in (the animated pose is
// the knee or elbow hint); a straight chain bends toward pole. Out of reach, the chain points
// straight at the goal, still bent the same way by a hair, so it never flips.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Transform.h"

namespace engine {

class TwoBoneIK {
public:
    // positionWeight 0..1 moves the goal from the end's current position to target;
    // rotationWeight 0..1 turns the end from its solved world rotation toward targetRotation.
    // The chain is read once and written as local rotations, so solving costs no extra walks
    // of the hierarchy.
    static void Solve(Transform& upper, Transform& mid, Transform& end, const Vector3& target, float positionWeight,
                      const Quaternion& targetRotation, float rotationWeight, const Vector3& pole);
    static void Solve(Transform& upper, Transform& mid, Transform& end, const Vector3& target, float weight,
                      const Vector3& pole) {
        Solve(upper, mid, end, target, weight, Quaternion::identity(), 0.0f, pole);
    }
};

}  // namespace engine
