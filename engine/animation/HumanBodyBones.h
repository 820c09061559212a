#pragma once
// The humanoid bones an avatar can name. The order is fixed (scene data and tools refer to the
// names, code to the values); LastBone is the count, not a bone.
#include <optional>
#include <string_view>

namespace engine {

enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    UpperChest,  // optional: many rigs go straight from chest to neck
    Neck,
    Head,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LastBone
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// "Hips", "LeftUpperLeg", ...; "" for LastBone or a value out of range.
std::string_view HumanBoneName(HumanBodyBones bone);
std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name);

}  // namespace engine
