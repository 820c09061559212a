/*
 * Turns what one camera sees into batches for a GPU backend. Build computes the matrices and the
 * shadow fit, culls the renderers, and makes one item per submesh for the camera and the shadow
 * pass. After sorting, items become batches, each a run of entries in the shared instances array;
 * opaque and shadow items merge in AppendBatches, transparent ones stay separate, and decals merge
 * by texture. Skinned instances also carry an offset into bonePalette. Each Build clears all of
 * this first, so batches and offsets hold only until the next one.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Sort keys: 24 bits material, 24 bits mesh, 3 bits level of detail, 1 bit skinned, 11 bits
// submesh, 1 bit receive-shadows. Ids are folded to their low bits; a collision only splits or
// merges sort runs, never draws wrongly, because batches also compare the pointers.
uint64_t keyOf(uint64_t material, uint64_t mesh, int lod, bool skinned, int submesh, bool receive) {
    // Material fills bits 40 to 63, mesh 16 to 39, level of detail 13 to 15, skinned bit 12,
    // submesh 1 to 11 and receive bit 0. Since material is highest, sorting groups by material
    // first and by mesh within it. Submesh 3 with shadows received gives 3 * 2 + 1 = 7 in the low
    // bits.
    return ((material & 0xFFFFFFull) << 40) | ((mesh & 0xFFFFFFull) << 16) | (static_cast<uint64_t>(lod & 0x7) << 13) |
           (skinned ? (1ull << 12) : 0ull) | (static_cast<uint64_t>(submesh & 0x7FF) << 1) | (receive ? 1u : 0u);
}

// The palette offset travels as a float, which holds whole numbers exactly up to 16,777,216.
void writeInstance(InstanceData& out, const Matrix4x4& model, const Color& tint, uint32_t bones = 0) {
    std::memcpy(out.model, model.m, sizeof(out.model));
    out.tint[0] = tint.r, out.tint[1] = tint.g, out.tint[2] = tint.b, out.tint[3] = tint.a;
    out.bones[0] = static_cast<float>(bones), out.bones[1] = out.bones[2] = out.bones[3] = 0.0f;
}

// Made on first use and kept for the run, so the raw pointer stored in decal batches stays valid.
const Mesh* decalQuad() {
    static auto quad = MeshPrimitives::Quad(1.0f);
    return quad.get();
}

}  // namespace

// Encloses the part of the view between the near plane and the shadow distance in a sphere, then
// fits an orthographic light view around it. A sphere has the same extent from any direction, so
// the covered area does not change size as the camera or light turns.
ShadowView RenderQueue::FitShadow(const Camera& camera, const Light& light, const QualityLevel& quality) {
    ShadowView s;
    s.enabled = quality.shadows && light.shadows != LightShadows::None;
    s.resolution = quality.shadowResolution;
    // A zero direction cannot be normalised, so light then falls straight down.
    s.lightDirection = light.direction().sqrMagnitude() > 0 ? light.direction().normalized() : Vector3::down();
    float nearD = std::max(camera.nearClipPlane, 0.01f);
    // The far end stays at least 0.1 m beyond the near one, so the slice keeps some depth even
    // with a very short shadow distance.
    float farD = std::max(nearD + 0.1f, std::min(camera.farClipPlane, quality.shadowDistance));
    Vector3 corners[8];
    int k = 0;
    for (float d : {nearD, farD})
        for (float x : {0.0f, 1.0f})
            for (float y : {0.0f, 1.0f}) corners[k++] = camera.ViewportToWorldPoint({x, y, d});
    Vector3 centre = Vector3::zero();
    for (const Vector3& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, centre));
    // Rounding up to sixteenths of a metre, 12.01 to 12.0625 for instance, absorbs small float
    // differences that would otherwise alter the texel size from frame to frame.
    radius = std::ceil(radius * 16.0f) / 16.0f;  // steady size while the camera turns

    Vector3 dir = s.lightDirection;
    // An up vector parallel to the light leaves the view without a sideways axis, so lights within
    // about 8 degrees of vertical use forward instead.
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const float casterReach = 120.0f;  // m behind the view volume that may still cast into it
    Matrix4x4 lightView = Matrix4x4::LookAtView(Vector3::zero(), dir, up);
    // Snap the centre to whole texels in light space.
    float texel = 2.0f * radius / static_cast<float>(std::max(1, s.resolution));
    // The light view sits at the world origin, so its texel grid stays put while the camera moves,
    // and shadow edges do not shimmer. With radius 32 and 1024 px a texel is 0.0625 m, and x =
    // 10.10 snaps to 10.0625. Depth needs no snapping, as it does not shift the grid.
    Vector3 lc = lightView.MultiplyPoint3x4(centre);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Matrix4x4 proj = Matrix4x4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                      lc.z - radius - casterReach, lc.z + radius);
    s.lightViewProjection = proj * lightView;
    s.texelWorldSize = texel;
    return s;
}

// Batches keep raw pointers to meshes, materials and textures, which must outlive the use of this
// queue. Without a light the shadow view is a default one.
void RenderQueue::Build(const Camera& camera, const std::vector<MeshRenderer*>& renderers, const QualityLevel& quality,
                        const Light* light, const std::vector<Decal*>& decalList) {
    opaque.clear();
    transparent.clear();
    decals.clear();
    shadowCasters.clear();
    instances.clear();
    bonePalette.clear();
    opaqueItems_.clear();
    transparentItems_.clear();
    casterItems_.clear();
    stats = RenderStats{};
    stats.cameras = 1;

    view = camera.worldToCameraMatrix();
    projection = camera.projectionMatrix();
    viewProjection = projection * view;
    cameraPosition = camera.transform()->position();
    frustum = Frustum::FromMatrix(viewProjection);
    shadow = light ? FitShadow(camera, *light, quality) : ShadowView{};
    // Consulted only after shadow.enabled has been found true, as that is the first test in casts.
    Frustum shadowFrustum = Frustum::FromMatrix(shadow.lightViewProjection);
    float drawDistance = std::min(quality.drawDistance, camera.farClipPlane);
    float maxSqr = drawDistance * drawDistance;
    Vector3 forward = camera.transform()->forward();
    // Level-of-detail distances are for the usual 60 degree view; a zoomed-in camera (the aim
    // view) sees things bigger, as if nearer, and keeps their detail.
    const float fov = Mathf::Clamp(camera.fieldOfView, 1.0f, 179.0f);
    // The scale is 1 at 60 degrees. At 30 degrees it is 0.268 / 0.577 = 0.46, so an object 50 m
    // away gets the detail of one at 23 m. The clamp above keeps the tangent away from zero and
    // from its pole at 90 degrees.
    const float lodScale = std::tan(fov * 0.5f * Mathf::Deg2Rad) / std::tan(30.0f * Mathf::Deg2Rad);

    for (const MeshRenderer* r : renderers) {
        const Mesh* mesh = r->sharedMesh();
        if (!mesh || mesh->submeshes.empty()) continue;
        // Counted after the mesh check, so this total equals visible plus culled renderers.
        ++stats.renderers;
        if (!camera.cullingMask.Contains(r->gameObject()->layer())) {
            ++stats.culledRenderers;
            continue;
        }
        Bounds b = r->bounds();
        bool inDistance = b.SqrDistance(cameraPosition) <= maxSqr;
        bool visible = inDistance && frustum.Intersects(b);
        // A skinned renderer over a mesh without bones draws as a plain mesh at its object.
        const bool skinned = r->isSkinned() && mesh->isSkinned();
        // Capped at 7 because the sort key has three bits for the level.
        const int lod = useLods ? std::min(mesh->LodFor(Vector3::Distance(b.center, cameraPosition) * lodScale), 7) : 0;
        // Tested separately from visible: an object outside the camera's view can still throw a
        // shadow into it.
        bool casts = shadow.enabled && r->castShadows && inDistance && mesh->LodCastsShadows(lod) &&
                     shadowFrustum.Intersects(b);
        // One palette entry per skinned renderer, shared by its camera and shadow instances.
        uint32_t bones = skinned && (visible || casts) ? PaletteFor(static_cast<const SkinnedMeshRenderer*>(r)) : 0;
        if (visible) {
            ++stats.visibleRenderers;
            // Depth along the view direction, taken at the centre of the bounds, so all submeshes
            // of a renderer share one value.
            float dist = Vector3::Dot(b.center - cameraPosition, forward);
            for (int s = 0; s < mesh->subMeshCount(); ++s) {
                const Material* m = r->materialFor(s);
                Item it{keyOf(m->id(), mesh->id(), lod, skinned, s, r->receiveShadows), dist, r, s, lod, bones};
                (m->transparent ? transparentItems_ : opaqueItems_).push_back(it);
            }
        } else {
            ++stats.culledRenderers;
        }
        if (casts) {
            ++stats.shadowCasters;
            for (int s = 0; s < mesh->subMeshCount(); ++s) {
                if (r->materialFor(s)->transparent) continue;
                // Material 0 and receive false keep the shadow key independent of surface
                // settings, so casters with different materials can share a batch.
                casterItems_.push_back({keyOf(0, mesh->id(), lod, skinned, s, false), 0.0f, r, s, lod, bones});
            }
        }
    }

    std::sort(opaqueItems_.begin(), opaqueItems_.end(), [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.distance < b.distance;  // front to back inside a batch
    });
    // Blending needs far surfaces drawn first, so only distance counts here and the key is
    // ignored.
    std::sort(transparentItems_.begin(), transparentItems_.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
    std::sort(casterItems_.begin(), casterItems_.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

    AppendBatches(opaqueItems_, opaque, false);
    // One batch per item preserves the back-to-front order, at the price of a draw call each.
    for (const Item& it : transparentItems_) {
        DrawBatch b;
        b.mesh = it.renderer->sharedMesh();
        b.material = it.renderer->materialFor(it.submesh);
        b.submesh = it.submesh;
        b.lod = it.lod;
        b.receiveShadows = it.renderer->receiveShadows;
        b.firstInstance = static_cast<uint32_t>(instances.size());
        b.instanceCount = 1;
        b.skinned = it.renderer->isSkinned() && b.mesh->isSkinned();
        instances.emplace_back();
        writeInstance(instances.back(), it.renderer->transform()->localToWorldMatrix(), it.renderer->color, it.bones);
        transparent.push_back(b);
    }
    if (shadow.enabled) AppendBatches(casterItems_, shadowCasters, true);

    // Decals: newest maxDecals, drawn oldest first so newer marks lie on top.
    size_t count = decalList.size();
    // With 130 decals and a limit of 100, drawing starts at index 30, which relies on the list
    // running from oldest to newest. The limit applies before culling, so marks out of view use up
    // places too.
    size_t first = count > static_cast<size_t>(std::max(0, Decal::maxDecals)) ? count - static_cast<size_t>(Decal::maxDecals) : 0;
    std::vector<const Decal*> shown;
    for (size_t i = first; i < count; ++i) {
        const Decal* d = decalList[i];
        if (!camera.cullingMask.Contains(d->gameObject()->layer())) continue;
        float a = d->opacity();
        if (a <= 0.0f) continue;
        Vector3 p = d->transform()->position();
        float reach = std::max(d->size.x, d->size.y);
        Bounds b(p, Vector3(reach, reach, reach));
        if (b.SqrDistance(cameraPosition) > maxSqr || !frustum.Intersects(b)) continue;
        shown.push_back(d);
    }
    // Sorting by texture id lets decals share batches. Being stable, it keeps the age order within
    // one texture; between textures the id decides. A decal without a texture sorts as id 0.
    std::stable_sort(shown.begin(), shown.end(), [](const Decal* a, const Decal* b) {
        const Texture* ta = a->texture.get();
        const Texture* tb = b->texture.get();
        return (ta ? ta->id() : 0) < (tb ? tb->id() : 0);
    });
    for (const Decal* d : shown) {
        const Texture* tex = d->texture.get();
        if (decals.empty() || decals.back().texture != tex || decals.back().instanceCount >= kMaxInstancesPerBatch) {
            DrawBatch b;
            b.mesh = decalQuad();
            b.texture = tex;
            b.firstInstance = static_cast<uint32_t>(instances.size());
            decals.push_back(b);
        }
        // Dividing by the object's scale cancels it, so size is the final size in the world: 0.2
        // on an object scaled by 2 becomes 0.1 here and 0.2 after the transform. The tiny minimum
        // prevents division by zero.
        Matrix4x4 model = d->transform()->localToWorldMatrix() *
                          Matrix4x4::Scale({d->size.x / std::max(1e-6f, d->transform()->lossyScale().x),
                                            d->size.y / std::max(1e-6f, d->transform()->lossyScale().y), 1.0f});
        Color tint = d->color;
        // Replaces the colour's own alpha rather than multiplying it.
        tint.a = d->opacity();
        instances.emplace_back();
        writeInstance(instances.back(), model, tint);
        ++decals.back().instanceCount;
        ++stats.decals;
    }

    // Counted from finished batches, as merging fixes the instance counts. Transparent batches
    // hold one instance each, and a decal is a quad of two triangles.
    for (const DrawBatch& b : opaque)
        stats.triangles += static_cast<int64_t>(b.mesh->triangleCount(b.lod, b.submesh)) * b.instanceCount;
    for (const DrawBatch& b : transparent) stats.triangles += static_cast<int64_t>(b.mesh->triangleCount(b.lod, b.submesh));
    for (const DrawBatch& b : decals) stats.triangles += 2 * static_cast<int64_t>(b.instanceCount);
    for (const DrawBatch& b : shadowCasters)
        stats.shadowTriangles += static_cast<int64_t>(b.mesh->triangleCount(b.lod, b.submesh)) * b.instanceCount;
    stats.drawCalls = static_cast<int>(opaque.size() + transparent.size() + decals.size());
    stats.shadowDrawCalls = static_cast<int>(shadowCasters.size());
    // Covers opaque batches only, and skinned ones among them only when they may be merged.
    for (const DrawBatch& b : opaque)
        if (!b.skinned || batchSkinned) stats.instances += static_cast<int>(b.instanceCount);
}

// Appends the renderer's matrices and returns the index of the first: after one with 30 matrices,
// the next starts at 30. The scratch vector is free for reuse once they are copied.
uint32_t RenderQueue::PaletteFor(const SkinnedMeshRenderer* r) {
    r->ComputeSkinMatrices(skinScratch_);
    uint32_t first = static_cast<uint32_t>(bonePalette.size());
    bonePalette.insert(bonePalette.end(), skinScratch_.begin(), skinScratch_.end());
    return first;
}

// Each item either extends the last batch or opens a new one, so only neighbours merge and the
// preceding sort decides how few batches result. Instances are appended in step with the items,
// which keeps every batch a contiguous run.
void RenderQueue::AppendBatches(std::vector<Item>& items, std::vector<DrawBatch>& out, bool shadowPass) {
    for (const Item& it : items) {
        const MeshRenderer* r = it.renderer;
        const Mesh* mesh = r->sharedMesh();
        // The shadow pass leaves out material and receive-shadows, so neither can split a batch.
        const Material* mat = shadowPass ? nullptr : r->materialFor(it.submesh);
        bool receive = shadowPass ? false : r->receiveShadows;
        bool skinned = r->isSkinned() && mesh->isSkinned();
        // The emptiness test must precede every use of back(). When skinned batching is off, each
        // skinned item opens its own batch.
        bool extend = (!skinned || batchSkinned) && !out.empty() && out.back().skinned == skinned &&
                      out.back().mesh == mesh && out.back().material == mat && out.back().submesh == it.submesh &&
                      out.back().lod == it.lod && out.back().receiveShadows == receive &&
                      out.back().instanceCount < kMaxInstancesPerBatch;
        if (!extend) {
            DrawBatch b;
            b.mesh = mesh;
            b.material = mat;
            b.submesh = it.submesh;
            b.lod = it.lod;
            b.receiveShadows = receive;
            b.skinned = skinned;
            b.firstInstance = static_cast<uint32_t>(instances.size());
            out.push_back(b);
        }
        instances.emplace_back();
        writeInstance(instances.back(), r->transform()->localToWorldMatrix(), r->color, it.bones);
        ++out.back().instanceCount;
    }
}

}  // namespace engine
