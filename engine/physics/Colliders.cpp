// The collider components: registration and their small amount of own behaviour.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_RECORD(PhysicsMaterial, "PhysicsMaterial") {
    r.Field("friction", &PhysicsMaterial::friction);
    r.Field("bounciness", &PhysicsMaterial::bounciness);
}

BRAWLER_COMPONENT(Collider, Component) {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("material", &Collider::material);
}

BRAWLER_COMPONENT(BoxCollider, Collider) {
    r.Field("center", &BoxCollider::center);
    r.Field("size", &BoxCollider::size);
}

BRAWLER_COMPONENT(SphereCollider, Collider) {
    r.Field("center", &SphereCollider::center);
    r.Field("radius", &SphereCollider::radius);
}

BRAWLER_COMPONENT(CapsuleCollider, Collider) {
    r.Field("center", &CapsuleCollider::center);
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

// The reflected name "sharedMesh" binds to the asset reference mesh, not to the private mesh_ that
// sharedMesh() returns. Loaded scene data therefore has no effect on mesh_ until Awake passes it
// through SetSharedMesh.
BRAWLER_COMPONENT(MeshCollider, Collider) {
    r.Field("convex", &MeshCollider::convex);
    r.Field("sharedMesh", &MeshCollider::mesh);
}

using physics_detail::PhysicsWorld;

Collider::~Collider() = default;

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }

// Existing may return null, so a collider disabled while there is no world has nothing to
// unregister.
void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!proxy_) return nullptr;
    // The owning body is only known once the proxy is built, so an unbuilt one triggers a
    // structure refresh. The proxy is tested again afterwards because the refresh may have changed
    // it.
    if (!proxy_->built) {
        if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RefreshStructure();
        if (!proxy_) return nullptr;
    }
    return proxy_->body ? proxy_->body->rb : nullptr;
}

// A mesh that code has already set wins over the one named by scene data.
void MeshCollider::Awake() {
    // Before OnEnable hands the collider to the world, so its first shape is the right one.
    if (mesh.asset && !mesh_) SetSharedMesh(mesh.asset);
}

// Null skips validation and clears the mesh. A refused mesh returns before the version changes, so
// no rebuild is signalled; an accepted one bumps it even when it is the same mesh again.
void MeshCollider::SetSharedMesh(std::shared_ptr<const PhysicsMesh> mesh) {
    if (mesh) {
        std::string problem = mesh->Validate();
        if (!problem.empty()) {
            Diag::Error("mesh collider on '" + transform()->Path() + "': mesh '" + mesh->name + "' refused (" + problem +
                        "); the collider keeps its old mesh");
            return;
        }
    }
    mesh_ = std::move(mesh);
    ++meshVersion_;
}

}  // namespace engine
