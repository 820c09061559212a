#pragma once
// Gives the mesh colliders on its object the triangles of the object's MeshRenderer mesh, so
// scene data and prefabs (fracture fragments, merged level pieces) can have mesh colliders: the
// collider itself has no field naming a mesh. Collider meshes are shared between every object
// drawing the same render mesh.
#include "engine/scene/SceneModule.h"

class MeshColliderFromRenderer : public engine::Component {
public:
    void Awake() override;
};
