#pragma once
// Gives the mesh colliders on its object the triangles of the object's MeshRenderer mesh when it
// wakes, so scene data and prefabs (fracture fragments, merged level pieces) can have mesh
// colliders without naming a mesh file. Code that builds or swaps meshes at run time calls
// ColliderMesh::Assign itself.
#include "engine/scene/Component.h"

namespace engine {

class MeshColliderFromRenderer : public Component {
public:
    void Awake() override;
};

}  // namespace engine
