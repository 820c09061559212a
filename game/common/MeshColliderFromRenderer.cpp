/*
 * On Awake, the vertices and triangles of the object's render mesh are copied into a physics mesh,
 * which goes to the object's mesh colliders that have none yet. A cache keyed by render mesh id
 * lets later objects with the same mesh reuse that copy.
 */
#include "game/common/MeshColliderFromRenderer.h"

#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(MeshColliderFromRenderer, Component) {}

namespace {
// Render mesh id -> its collider mesh, kept while any collider holds it.
std::shared_ptr<const PhysicsMesh> ColliderMeshFor(const Mesh& mesh) {
    // Weak pointers keep the cache from owning meshes: once the last holder lets go, the lock
    // fails and the next request builds a new copy over the old entry.
    static std::map<uint64_t, std::weak_ptr<const PhysicsMesh>> cache;
    if (auto it = cache.find(mesh.id()); it != cache.end())
        if (auto shared = it->second.lock()) return shared;
    auto pm = std::make_shared<PhysicsMesh>();
    pm->name = mesh.name;
    pm->positions = mesh.vertices;
    // Joins the submeshes into one triangle list; the indices go in unchanged, so they must all
    // refer to the one shared vertex array.
    for (const auto& sub : mesh.submeshes) pm->indices.insert(pm->indices.end(), sub.begin(), sub.end());
    cache[mesh.id()] = pm;
    return pm;
}
}  // namespace

void MeshColliderFromRenderer::Awake() {
    auto* renderer = GetComponent<MeshRenderer>();
    Mesh* mesh = renderer ? renderer->sharedMesh() : nullptr;
    if (!mesh || mesh->vertices.empty()) {
        Diag::Warning("MeshColliderFromRenderer on '" + transform()->Path() + "': no MeshRenderer with a mesh; its colliders stay empty");
        return;
    }
    auto shared = ColliderMeshFor(*mesh);
    int given = 0;
    for (MeshCollider* c : gameObject()->GetComponents<MeshCollider>()) {
        // A collider that already has a mesh keeps it.
        if (!c->sharedMesh()) c->SetSharedMesh(shared), ++given;
    }
    // Nothing given can also mean that the colliders all had meshes, so the warning needs the
    // second test.
    if (given == 0 && !GetComponent<MeshCollider>())
        Diag::Warning("MeshColliderFromRenderer on '" + transform()->Path() + "': no MeshCollider on the object");
}
