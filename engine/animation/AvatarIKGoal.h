#pragma once
// The four limb ends an Animator can pull toward goals during its inverse-kinematics pass.
namespace engine {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

inline constexpr int kIKGoalCount = 4;

}  // namespace engine
