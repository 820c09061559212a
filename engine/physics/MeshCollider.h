#pragma once
// A collider from triangle data. Non-convex meshes serve static colliders and kinematic bodies;
// a dynamic body needs a convex one (its convex hull is used). Without a mesh it collides with
// nothing.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/scene/Assets.h"

namespace engine {

class MeshCollider : public Collider {
public:
    bool convex = false;  // use the convex hull of the points
    // Scene data names the mesh by content path (a render mesh file; the render module loads its
    // triangles for physics). Code may set a mesh directly with SetSharedMesh instead.
    AssetRef<PhysicsMesh> mesh;

    void Awake() override;

    ColliderShape shapeKind() const override { return ColliderShape::Mesh; }

    const std::shared_ptr<const PhysicsMesh>& sharedMesh() const { return mesh_; }
    // Takes effect before the next step. Bad data is refused with a diagnostic.
    void SetSharedMesh(std::shared_ptr<const PhysicsMesh> mesh);
    // Bumped by every accepted SetSharedMesh (the physics world rebuilds the shape on change).
    unsigned meshVersion() const { return meshVersion_; }

private:
    std::shared_ptr<const PhysicsMesh> mesh_;
    unsigned meshVersion_ = 0;
};

}  // namespace engine
