#pragma once
// The humanoid bone map of a character: for each HumanBodyBones entry, the path of its transform
// below the animated object ("Armature/Hips/Spine"). Content JSON:
//   {"bones": {"Hips": "Armature/Hips", "Spine": "Armature/Hips/Spine", ...}}
// Hips, Spine, Chest, Head and the limbs are required; UpperChest, Neck, Toes and Shoulders may
// be absent.
#include <array>
#include <memory>
#include <string>

#include "engine/animation/HumanBodyBones.h"

namespace engine {

class Avatar {
public:
    std::array<std::string, kHumanBoneCount> bonePaths;  // "" = the rig has no such bone

    const std::string& PathOf(HumanBodyBones bone) const;
    bool Has(HumanBodyBones bone) const { return !PathOf(bone).empty(); }

    // Null with the reason in error (naming the file and the key) when the text is not a valid map.
    static std::shared_ptr<Avatar> Parse(const std::string& jsonText, const std::string& file, std::string& error);
    static bool IsOptional(HumanBodyBones bone);
};

}  // namespace engine
