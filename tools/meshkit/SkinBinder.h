#pragma once
// Skin weights from distances to bone segments. A vertex belongs first to the bone of the shape
// that made it; that bone's parent and children share it where their segments come as close,
// which blends the joints without letting one leg pull at the other.
#include "tools/meshkit/Skeleton.h"
#include "tools/meshkit/TriMesh.h"

namespace meshkit {

class SkinBinder {
public:
    float falloff = 0.06f;   // m: how much farther than the nearest segment a bone may be and still pull
    float minWeight = 0.02f; // 0..1: smaller shares are dropped

    void Bind(const Skeleton& skeleton, TriMesh& mesh) const;
};

}  // namespace meshkit
