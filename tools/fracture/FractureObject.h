#pragma once
// The baker's stand-in for a scene object: a name, a pose, children, and the parts a fragment
// carries (mesh filter, renderer materials, convex collider, rigid body). The baker writes these
// out as the broken template; nothing here touches a live scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "tools/fracture/FractureMesh.h"

namespace tools {

class FractureObject {
public:
    std::string name;
    engine::Vector3 position;                                    // m, world
    engine::Quaternion rotation = engine::Quaternion::identity(); // world
    engine::Vector3 localScale = engine::Vector3::one();
    std::shared_ptr<FractureMesh> mesh;                          // the mesh filter's mesh, or null
    std::vector<std::string> materials;                          // the renderer's materials, one per submesh
    bool hasRenderer = false;
    bool hasConvexCollider = false;
    bool hasRigidbody = false;

    FractureObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<FractureObject>>& children() const { return children_; }
    // Takes the child; the child keeps its world pose (poses here are world poses).
    FractureObject* AddChild(std::unique_ptr<FractureObject> child);
    // Destroys the child at index at once; out of range does nothing.
    void DestroyChild(size_t index);

private:
    FractureObject* parent_ = nullptr;
    std::vector<std::unique_ptr<FractureObject>> children_;
};

}  // namespace tools
