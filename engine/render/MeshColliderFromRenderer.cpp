/*
 * On waking, hands the object's render mesh to those of its mesh colliders that have none yet,
 * going through ColliderMesh::Assign so that they share one set of triangles. A missing mesh or
 * collider gives a warning and changes nothing.
 */
#include "engine/render/MeshColliderFromRenderer.h"

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/ColliderMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"

namespace engine {

BRAWLER_COMPONENT(MeshColliderFromRenderer, Component) {}

void MeshColliderFromRenderer::Awake() {
    auto* renderer = GetComponent<MeshRenderer>();
    Mesh* mesh = renderer ? renderer->sharedMesh() : nullptr;
    if (!mesh || mesh->vertices.empty()) {
        Diag::Warning("MeshColliderFromRenderer on '" + transform()->Path() +
                      "': no MeshRenderer with a mesh; its colliders stay empty");
        return;
    }
    const auto colliders = gameObject()->GetComponents<MeshCollider>();
    if (colliders.empty()) {
        Diag::Warning("MeshColliderFromRenderer on '" + transform()->Path() + "': no MeshCollider on the object");
        return;
    }
    // A collider with a mesh of its own keeps it. The first failure ends the loop, since the same
    // mesh would fail for the others and repeat the message.
    for (MeshCollider* c : colliders)
        if (!c->sharedMesh() && !ColliderMesh::Assign(*c, *mesh)) return;
}

}  // namespace engine
