#pragma once
// The prefab of one character: the skinned body, the bone hierarchy, and the ragdoll (kinematic
// rigid bodies with capsule and box colliders and character joints on hips, spine, head, arms
// and legs) that the ragdoll companion switches on.
#include <nlohmann/json.hpp>
#include <string>

#include "tools/characters/HumanoidRig.h"
#include "tools/characters/HumanoidStyle.h"

namespace characters {

class CharacterPrefab {
public:
    // Total ragdoll mass for a style, kg.
    static float Mass(const HumanoidRig& rig, const HumanoidStyle& style);
    static nlohmann::json Build(const HumanoidRig& rig, const HumanoidStyle& style, const std::string& rootName,
                                const std::string& meshPath, const std::string& materialPath, int layer,
                                const std::string& controllerPath, const std::string& avatarPath);
    // The template spawned in place of a dead enemy: the same body, bones and joints, every bone
    // body dynamic from the first step and no state machine to pose it. Paths inside the prefab
    // (joint bodies, skin bones) are rewritten to the new root name.
    static nlohmann::json Ragdoll(const nlohmann::json& character, const std::string& rootName);
    // {"bones": {"Hips": "Armature/Hips", ...}}
    static nlohmann::json Avatar(const HumanoidRig& rig);
};

}  // namespace characters
