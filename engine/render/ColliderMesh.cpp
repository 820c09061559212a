/*
 * Turns render meshes into physics triangles and shares the result between colliders. Assign asks
 * From for the shared mesh; From looks in a cache keyed by mesh version and falls back to Copy,
 * which flattens the submeshes and validates them. Errors travel up as text: Copy gives the bare
 * reason, From adds the mesh name and Assign logs it with the object's path.
 */
#include "engine/render/ColliderMesh.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Transform.h"

namespace engine {

std::shared_ptr<PhysicsMesh> ColliderMesh::Copy(const Mesh& mesh, std::string& error) {
    auto pm = std::make_shared<PhysicsMesh>();
    pm->name = mesh.name;
    pm->positions = mesh.vertices;
    size_t total = 0;
    for (const auto& sub : mesh.submeshes) total += sub.size();
    pm->indices.reserve(total);
    // All submeshes index the same vertex array, so the lists are joined without any offset.
    for (const auto& sub : mesh.submeshes) pm->indices.insert(pm->indices.end(), sub.begin(), sub.end());
    if (error = pm->Validate(); !error.empty()) return nullptr;
    return pm;
}

std::shared_ptr<const PhysicsMesh> ColliderMesh::From(const Mesh& mesh, std::string& error) {
    // By version, which is unique across meshes and edits; entries go once no collider holds them.
    static std::map<uint64_t, std::weak_ptr<const PhysicsMesh>> cache;
    if (auto it = cache.find(mesh.version()); it != cache.end()) {
        if (auto shared = it->second.lock()) return shared;
        // The last holder of this entry is gone, so the triangles are copied again below.
        cache.erase(it);
    }
    std::shared_ptr<const PhysicsMesh> pm = Copy(mesh, error);
    if (!pm) {
        error = "mesh '" + mesh.name + "' cannot serve as a collider: " + error;
        return nullptr;
    }
    // Sweeping only above 256 entries keeps most inserts cheap; entries still in use survive, so
    // the map may grow past that.
    if (cache.size() > 256) std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
    cache[mesh.version()] = pm;
    return pm;
}

bool ColliderMesh::Assign(MeshCollider& collider, const Mesh& mesh) {
    std::string error;
    auto pm = From(mesh, error);
    if (!pm) {
        Diag::Error("MeshCollider on '" + collider.transform()->Path() + "': " + error);
        return false;
    }
    collider.SetSharedMesh(pm);
    return true;
}

}  // namespace engine
