#pragma once
// A ball joint with limits for ragdoll bones: twist about axis (low to high) and swing about
// swingAxis and about the axis at right angles to both.
#include "engine/physics/Joint.h"
#include "engine/physics/SoftJointLimit.h"

namespace engine {

class CharacterJoint : public Joint {
public:
    Vector3 swingAxis{0, 1, 0};            // this object's space
    SoftJointLimit lowTwistLimit{-20, 0};  // deg, -180..0
    SoftJointLimit highTwistLimit{70, 0};  // deg, 0..180
    SoftJointLimit swing1Limit{40, 0};     // deg, 0..177, about swingAxis
    SoftJointLimit swing2Limit{40, 0};     // deg, 0..177, about the third axis
};

}  // namespace engine
