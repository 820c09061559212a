// The exact-mesh copy of the body: an invisible root object on layer 12 with a non-convex mesh
// collider, moved onto the body every physics step. Bullets hit its precise shape; what sticks
// to it is handed over to the real body by its MeshColliderCorrect.
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Prefab.h"
#include "game/vehicles/MeshColliderCorrect.h"
#include "game/vehicles/Vehicle.h"

using namespace engine;

namespace {

constexpr int kMeshColliderLayer = 12;

// One collider mesh per render mesh, shared by every copy made from it.
std::shared_ptr<const PhysicsMesh> ColliderMeshOf(const Mesh& mesh) {
    static std::map<uint64_t, std::weak_ptr<const PhysicsMesh>> cache;
    if (auto it = cache.find(mesh.id()); it != cache.end())
        if (auto shared = it->second.lock()) return shared;
    auto pm = std::make_shared<PhysicsMesh>();
    pm->name = mesh.name;
    pm->positions = mesh.vertices;
    for (const auto& sub : mesh.submeshes) pm->indices.insert(pm->indices.end(), sub.begin(), sub.end());
    cache[mesh.id()] = pm;
    return pm;
}

}  // namespace

void Vehicle::GenerateMeshColliderCorrection() {
    if (!VehicleMesh) {
        GameLog::Write("Mesh Collider Correct Generate: need a linked mesh");
        return;
    }
    if (MeshColliderCorrect) return;
    MeshRenderer* source = VehicleMesh->GetComponent<MeshRenderer>();
    Mesh* mesh = source ? source->sharedMesh() : nullptr;
    if (!mesh || mesh->vertices.empty()) {
        Diag::Error(transform()->Path() + ": Vehicle.VehicleMesh '" + VehicleMesh->transform()->Path() +
                    "' has no mesh renderer with a mesh; no mesh-collider copy");
        return;
    }
    Transform& from = *VehicleMesh->transform();
    GameObject* copy = Instantiate(VehicleMesh.get(), from.position(), from.rotation());
    if (!copy) return;
    const std::vector<Transform*> children = copy->transform()->children();
    for (Transform* child : children) DestroyImmediate(child->gameObject());
    copy->transform()->SetParent(nullptr);
    for (Collider* c : copy->GetComponents<Collider>()) DestroyImmediate(c);
    auto* collider = copy->AddComponent<MeshCollider>();
    collider->convex = false;
    collider->SetSharedMesh(ColliderMeshOf(*mesh));
    MeshColliderCorrect = collider;
    copy->AddComponent<::MeshColliderCorrect>()->Mesh = VehicleMesh;
    copy->SetName("[Mesh Collider Correct]");
    copy->SetLayer(kMeshColliderLayer);
    for (MeshRenderer* r : copy->GetComponents<MeshRenderer>()) DestroyImmediate(r);
}

void Vehicle::UpdateMeshColliderCorrection() {
    if (!MeshColliderCorrect || !VehicleMesh) return;
    const Transform& from = *VehicleMesh->transform();
    MeshColliderCorrect->transform()->SetPositionAndRotation(from.position(), from.rotation());
}
