/*
 * Turns a scene's colliders into the current navigation mesh and keeps hold of the result. Awake
 * starts the bake unless bakeOnAwake is off; a later BuildNavMesh call gathers and bakes again.
 * The kept handle lets OnDestroy tell its own mesh from another one.
 */
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshColliderSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_COMPONENT(NavMeshSurface, Component) {
    r.Field("walkableLayers", &NavMeshSurface::walkableLayers);
    r.Field("obstacleLayers", &NavMeshSurface::obstacleLayers);
    r.Field("settingsPath", &NavMeshSurface::settingsPath);
    r.Field("bakeOnAwake", &NavMeshSurface::bakeOnAwake);
}

void NavMeshSurface::Awake() {
    if (bakeOnAwake) BuildNavMesh();
}

bool NavMeshSurface::BuildNavMesh() {
    Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return false;
    NavMeshBuilder b;
    b.name = scene->name().empty() ? "navmesh" : scene->name();
    b.settings = NavMeshBuildSettings::LoadFromContent(settingsPath);
    if (NavMeshColliderSource::Gather(*scene, walkableLayers, obstacleLayers, b) == 0) {
        Diag::Error("NavMeshSurface '" + transform()->Path() + "': no static collider on its layers; no mesh baked");
        return false;
    }
    auto data = b.Bake();
    // data_ changes after the mesh was accepted, so a failed rebuild keeps the handle OnDestroy
    // compares.
    if (!data || !NavMesh::AddNavMeshData(data)) return false;
    data_ = std::move(data);
    return true;
}

void NavMeshSurface::OnDestroy() {
    // Another mesh may have become current since; it must survive the end of this surface.
    if (data_ && NavMesh::currentData() == data_) NavMesh::RemoveAllNavMeshData();
    data_.reset();
}

}  // namespace engine
