/*
 * Keeps the list of enabled renderers, picks the material for a submesh and works out world-space
 * boxes for plain and skinned meshes. Enabling adds a renderer to the shared list; disabling or
 * destroying takes it out, which matters because the list holds plain pointers that own nothing.
 * Skinned renderers also get their per-bone matrices here, and their box follows the root bone
 * when one is set.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_COMPONENT(MeshRenderer, Component) {
    r.Field("mesh", &MeshRenderer::mesh);
    r.Field("materials", &MeshRenderer::materials);
    r.Field("color", &MeshRenderer::color);
    r.Field("castShadows", &MeshRenderer::castShadows);
    r.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

BRAWLER_COMPONENT(SkinnedMeshRenderer, MeshRenderer) {
    r.Field("bones", &SkinnedMeshRenderer::bones);
    r.Field("rootBone", &SkinnedMeshRenderer::rootBone);
}

namespace {
std::vector<MeshRenderer*>& registry() {
    static std::vector<MeshRenderer*> list;
    return list;
}
// Does nothing when r is absent, so OnDestroy may follow OnDisable. The others keep their order.
void unregister(MeshRenderer* r) {
    auto& l = registry();
    l.erase(std::remove(l.begin(), l.end(), r), l.end());
}
// Built on first use and then kept, so the raw pointer from materialFor stays valid. Renderers
// that fall back share this one object, and a change to it shows on them all.
std::shared_ptr<Material> defaultMaterial() {
    static auto m = [] {
        auto d = std::make_shared<Material>();
        d->name = "builtin/default";
        return d;
    }();
    return m;
}
}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::all() { return registry(); }

void MeshRenderer::OnEnable() {
    if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void MeshRenderer::OnDisable() { unregister(this); }
void MeshRenderer::OnDestroy() { unregister(this); }

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
    // The name has to be read before the move empties m.
    mesh.path = m ? m->name : "";
    mesh.asset = std::move(m);
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    materials.clear();
    AssetRef<Material> ref;
    ref.path = m ? m->name : "";
    ref.asset = std::move(m);
    materials.push_back(std::move(ref));
}

Material* MeshRenderer::materialFor(int submesh) const {
    if (!materials.empty()) {
        // Clamps at both ends: with two materials, submesh 5 takes entry 1 and submesh -1 takes
        // entry 0. A null entry falls through to the default, not to a neighbour.
        size_t i = std::min(static_cast<size_t>(std::max(submesh, 0)), materials.size() - 1);
        if (Material* m = materials[i].get()) return m;
    }
    return defaultMaterial().get();
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh.get();
    if (!m) return Bounds(transform()->position(), Vector3::zero());
    const Bounds& local = m->bounds();
    const Matrix4x4& w = transform()->localToWorldMatrix();
    // Transformed box: centre moves, extents take the absolute matrix (Arvo).
    Vector3 c = w.MultiplyPoint3x4(local.center);
    // For extents of 1 turned 45 degrees about Y, x and z each come to 0.707 + 0.707 = 1.414.
    // Without fabs, one of those rows would cancel to 0.
    Vector3 e;
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(w(row, 0)) * local.extents.x + std::fabs(w(row, 1)) * local.extents.y +
                 std::fabs(w(row, 2)) * local.extents.z;
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}

void SkinnedMeshRenderer::ComputeSkinMatrices(std::vector<Matrix4x4>& out) const {
    const Mesh* m = mesh.get();
    out.clear();
    if (!m) return;
    size_t n = m->bindposes.size();
    out.resize(n);
    const Matrix4x4& fallback = transform()->localToWorldMatrix();
    for (size_t i = 0; i < n; ++i) {
        Transform* bone = i < bones.size() ? bones[i].get() : nullptr;
        if (!bone) {
            // Warns once per renderer, for the first gap found; otherwise the message would repeat
            // on every call.
            if (!reportedMissing_) {
                Diag::Warning("SkinnedMeshRenderer '" + transform()->Path() + "': field 'bones' has no bone " +
                              std::to_string(i) + " of " + std::to_string(n) + "; it keeps its bind pose");
                reportedMissing_ = true;
            }
            // The results map mesh space straight to world space, so the renderer's own matrix
            // places these vertices as if unskinned.
            out[i] = fallback;
            continue;
        }
        out[i] = bone->localToWorldMatrix() * m->bindposes[i];
    }
}

Bounds SkinnedMeshRenderer::bounds() const {
    const Transform* root = rootBone ? rootBone.get() : transform();
    Bounds local = localBounds;
    // Zero extents count as no box set. The mesh's box is then widened by a fifth, 1 becoming 1.2,
    // because bones can carry vertices outside the bind pose.
    if (local.extents.sqrMagnitude() == 0.0f) {
        if (const Mesh* m = mesh.get()) {
            local = m->bounds();
            local.extents *= 1.2f;
        }
    }
    const Matrix4x4& w = root->localToWorldMatrix();
    Vector3 c = w.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(w(row, 0)) * local.extents.x + std::fabs(w(row, 1)) * local.extents.y +
                 std::fabs(w(row, 2)) * local.extents.z;
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}

}  // namespace engine
