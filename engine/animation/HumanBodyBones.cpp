/*
 * Turns humanoid bone values into names and back through one table indexed by the enum value.
 */
#include "engine/animation/HumanBodyBones.h"

#include <array>

namespace engine {
namespace {
// Must stay in enum order; a missing entry would still compile, leaving an empty name at the end.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "Spine",         "Chest",         "UpperChest",    "Neck",          "Head",
    "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",      "LeftToes",      "RightUpperLeg", "RightLowerLeg",
    "RightFoot",     "RightToes",     "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand",
    "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand"};
}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
    int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view();
}

// Linear, case-sensitive match, so "hips" finds nothing.
std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
    return std::nullopt;
}

}  // namespace engine
