/*
 * On a collision, hands every descendant of this object to the body mesh as a direct child, so
 * nested attachments end up flattened.
 */
#include "game/vehicles/MeshColliderCorrect.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(MeshColliderCorrect, Component) { r.Field("Mesh", &MeshColliderCorrect::Mesh); }

namespace {
void Gather(Transform* t, std::vector<Transform*>& out) {
    out.push_back(t);
    for (Transform* c : t->children()) Gather(c, out);
}
}  // namespace

void MeshColliderCorrect::OnCollisionEnter(const Collision&) {
    if (!Mesh || transform()->childCount() == 0) return;
    childs.clear();
    // The list is finished before the first SetParent, since reparenting alters the child lists
    // Gather walks.
    Gather(transform(), childs);
    Transform* body = Mesh->transform();
    for (Transform* t : childs)
        if (t != transform()) t->SetParent(body, true);
}
