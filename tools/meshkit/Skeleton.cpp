/*
 * Stores bones in a flat list linked by parent index, with each position kept relative to the
 * parent. World positions, paths and bind matrices are worked out on demand by walking up those
 * links, so moving one bone's localPosition moves all its descendants but leaves the stored tails
 * where they were.
 */
#include "tools/meshkit/Skeleton.h"

#include <algorithm>

namespace meshkit {

using engine::Vector3;

// The parent must already be in the list, because its world position is read here. The tail starts
// on the bone itself, so the segment has no length until the caller moves the tail.
int Skeleton::Add(const std::string& name, int parent, const Vector3& characterPosition) {
    Bone b;
    b.name = name;
    b.parent = parent;
    b.localPosition = parent >= 0 ? characterPosition - WorldPosition(parent) : characterPosition;
    b.tail = characterPosition;
    bones.push_back(b);
    return static_cast<int>(bones.size()) - 1;
}

int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

Vector3 Skeleton::WorldPosition(int bone) const {
    Vector3 p = Vector3::zero();
    // Offsets simply add up because no bind rotation turns them: 1.0 and 0.3 up the chain give
    // 1.3.
    for (int b = bone; b >= 0; b = bones[b].parent) p += bones[b].localPosition;
    return p;
}

std::string Skeleton::Path(int bone) const {
    std::string path = bones[bone].name;
    for (int b = bones[bone].parent; b >= 0; b = bones[b].parent) path = bones[b].name + "/" + path;
    return rootPath.empty() ? path : rootPath + "/" + path;
}

std::vector<int> Skeleton::Children(int bone) const {
    std::vector<int> c;
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent == bone) c.push_back(static_cast<int>(i));
    return c;
}

engine::Matrix4x4 Skeleton::BindPose(int bone) const {
    return engine::Matrix4x4::Translate(-WorldPosition(bone));
}

float Skeleton::SegmentDistance(int bone, const Vector3& p) const {
    Vector3 a = WorldPosition(bone), ab = bones[bone].tail - a;
    float len2 = Vector3::Dot(ab, ab);
    float t = len2 > 1e-12f ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).magnitude();
}

}  // namespace meshkit
