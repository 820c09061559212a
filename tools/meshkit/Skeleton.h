#pragma once
// A bone hierarchy in its bind pose. Every bind rotation is the identity, so a bone's local
// axes are the character's axes (X right, Y up, Z forward) and its bind pose is a translation.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"

namespace meshkit {

class Skeleton {
public:
    struct Bone {
        std::string name;
        int parent = -1;                 // index, -1 = below the skeleton's root object
        engine::Vector3 localPosition;   // m, from the parent bone (or the root object)
        engine::Vector3 tail;            // m, character space: where the bone's segment ends
    };

    std::string rootPath;                // object the first bone hangs under ("Armature")
    std::vector<Bone> bones;

    int Add(const std::string& name, int parent, const engine::Vector3& characterPosition);
    int Find(const std::string& name) const;
    engine::Vector3 WorldPosition(int bone) const;  // character space, bind pose
    // Path below the animated object: "Armature/Hips/Spine".
    std::string Path(int bone) const;
    std::vector<int> Children(int bone) const;
    // Character space to the bone's space at bind time.
    engine::Matrix4x4 BindPose(int bone) const;
    // Distance from p to the bone's segment (its position to its tail).
    float SegmentDistance(int bone, const engine::Vector3& p) const;
};

}  // namespace meshkit
