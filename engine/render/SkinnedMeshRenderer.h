#pragma once
// A mesh deformed by a skeleton of transforms. Each frame the bone matrices come from the bones'
// world transforms times the mesh's bind poses; the GPU blends up to four per vertex.
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Transform.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<Ref<Transform>> bones;   // one per bind pose of the mesh, same order
    Ref<Transform> rootBone;             // localBounds are relative to it (none = this object)
    Bounds localBounds;                  // m; zero size = the mesh's bounds, grown by 20%

    SkinnedMeshRenderer() { skinned_ = true; }

    // World matrix per bone (bone world * bind pose). A missing bone keeps its bind pose so a
    // broken rig shows up in place instead of collapsing; it is reported once.
    void ComputeSkinMatrices(std::vector<Matrix4x4>& out) const;
    Bounds bounds() const override;

private:
    mutable bool reportedMissing_ = false;
};

}  // namespace engine
