#include "engine/navigation/NavMeshColliderSource.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool AddOne(const Collider& c, bool walkable, int area, NavMeshBuilder& b) {
    const Transform& t = *c.transform();
    const Vector3 scale = Abs(t.lossyScale());
    switch (c.shapeKind()) {
        case ColliderShape::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            return b.AddBox(t.TransformPoint(box.center), t.rotation(), Vector3::Scale(Abs(box.size), scale), area,
                            walkable);
        }
        case ColliderShape::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            const float r = std::fabs(s.radius) * std::fmax(scale.x, std::fmax(scale.y, scale.z));
            return b.AddBox(t.TransformPoint(s.center), t.rotation(), Vector3(2 * r, 2 * r, 2 * r), area, walkable);
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            // Along the object's Y axis, as the physics module builds it.
            const float r = std::fabs(cap.radius) * std::fmax(scale.x, scale.z);
            const float h = std::fmax(std::fabs(cap.height) * scale.y, 2 * r);
            return b.AddBox(t.TransformPoint(cap.center), t.rotation(), Vector3(2 * r, h, 2 * r), area, walkable);
        }
        case ColliderShape::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            const auto& mesh = m.sharedMesh();
            if (!mesh || mesh->triangleCount() == 0) {
                Diag::Warning("NavMeshColliderSource: MeshCollider on '" + t.Path() + "' has no mesh; skipped");
                return false;
            }
            std::vector<int> indices(mesh->indices.begin(), mesh->indices.end());
            return b.AddTriangles(mesh->positions, indices, t.localToWorldMatrix(), area, walkable);
        }
    }
    return false;
}

}  // namespace

int NavMeshColliderSource::Gather(const Scene& scene, LayerMask walkableLayers, LayerMask obstacleLayers,
                                  NavMeshBuilder& builder, int area) {
    int added = 0;
    scene.VisitDepthFirst([&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        const int layer = go->layer();
        const bool walkable = walkableLayers.Contains(layer);
        if (!walkable && !obstacleLayers.Contains(layer)) return;
        for (Collider* c : go->GetComponents<Collider>()) {
            // A body on the object or above it moves the collider (a sliding door leaf, a car), so
            // it is no floor or wall of the level. Asked of the hierarchy, not of the physics
            // world: a bake at wake-up comes before later objects' colliders have joined it.
            if (!c->enabled() || c->isTrigger || c->GetComponentInParent<Rigidbody>()) continue;
            if (AddOne(*c, walkable, area, builder)) ++added;
        }
    });
    return added;
}

}  // namespace engine
