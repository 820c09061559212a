#pragma once
// Collider triangles from a render mesh: any Mesh, loaded or built in code. The result is shared
// by every collider made from the same state of the same mesh; editing the mesh (and marking it
// modified, as every edit must) gives a new collider mesh to colliders made afterwards, while
// colliders made before keep the triangles they were given.
#include <memory>
#include <string>

#include "engine/physics/PhysicsMesh.h"

namespace engine {

class Mesh;
class MeshCollider;

class ColliderMesh {
public:
    // Every submesh's triangles, in object space. Null with the reason in `error` when the mesh
    // cannot serve (no vertices, no triangles, an index past the end).
    static std::shared_ptr<const PhysicsMesh> From(const Mesh& mesh, std::string& error);
    // Gives the collider the mesh's triangles. False, with a diagnostic naming the collider's
    // object and the mesh, when the mesh cannot serve; the collider then keeps what it had.
    static bool Assign(MeshCollider& collider, const Mesh& mesh);
    // A fresh copy, not shared (the asset loader caches by path itself); null with the bare
    // reason in `error`.
    static std::shared_ptr<PhysicsMesh> Copy(const Mesh& mesh, std::string& error);
};

}  // namespace engine
