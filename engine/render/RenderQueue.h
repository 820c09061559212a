#pragma once
// The CPU half of drawing one camera: cull the renderers (layer, draw distance, frustum), sort
// what is left by material, mesh and level of detail, and cut it into instanced batches; do the
// same for the shadow casters seen by the light. Skinned renderers batch like the others: their
// bone matrices go into one palette per camera (a texture on the GPU) and each instance names
// where its bones start. The GPU backend only walks the lists this builds, so the lists, their
// counts and their cost can be tested and measured without a GPU.
#include <cstdint>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/render/Frustum.h"
#include "engine/render/QualityLevel.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Camera;
class Light;
class Mesh;
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class Texture;
class Decal;

struct InstanceData {
    float model[16];  // object to world, column-major (skinned: unused, the bones carry the pose)
    float tint[4];    // renderer colour times decal opacity
    float bones[4];   // skinned: x = the first of its bones in RenderQueue::bonePalette
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;      // null in the shadow pass
    const Texture* texture = nullptr;        // decals: their texture (material is null)
    bool skinned = false;                    // instances take their pose from the bone palette
    int submesh = 0;
    int lod = 0;                             // level of detail (0 = the base triangles)
    bool receiveShadows = true;
    uint32_t firstInstance = 0;              // into RenderQueue::instances
    uint32_t instanceCount = 0;
};

struct ShadowView {
    bool enabled = false;
    Matrix4x4 lightViewProjection;  // world to the shadow map's clip space
    Vector3 lightDirection;         // unit, the way the light travels
    int resolution = 1024;          // px
    float texelWorldSize = 0.05f;   // m covered by one shadow-map texel
};

class RenderQueue {
public:
    static constexpr uint32_t kMaxInstancesPerBatch = 512;
    // Off: every skinned renderer is drawn alone at full detail and casts at any distance (the
    // way before batching; benches compare against it).
    bool batchSkinned = true;
    bool useLods = true;

    Matrix4x4 view, projection, viewProjection;
    Vector3 cameraPosition;
    Frustum frustum;
    ShadowView shadow;

    std::vector<DrawBatch> opaque;       // by material, then mesh
    std::vector<DrawBatch> transparent;  // back to front, one renderer each
    std::vector<DrawBatch> decals;       // by texture, oldest first
    std::vector<DrawBatch> shadowCasters;
    std::vector<InstanceData> instances;
    std::vector<Matrix4x4> bonePalette;  // skinned renderers' bone matrices, each renderer once
    RenderStats stats;                   // this camera only; particles and sky are the backend's

    // Culls and batches the given renderers for the camera under the quality level.
    void Build(const Camera& camera, const std::vector<MeshRenderer*>& renderers, const QualityLevel& quality,
               const Light* light, const std::vector<Decal*>& decalList);
    // The light's view volume fitted around the camera's view out to the shadow distance,
    // snapped to whole texels so shadows do not crawl when the camera moves.
    static ShadowView FitShadow(const Camera& camera, const Light& light, const QualityLevel& quality);

private:
    struct Item {
        uint64_t key;
        float distance;
        const MeshRenderer* renderer;
        int submesh;
        int lod;
        uint32_t bones;  // first palette entry of a skinned renderer
    };
    void AppendBatches(std::vector<Item>& items, std::vector<DrawBatch>& out, bool shadowPass);
    uint32_t PaletteFor(const SkinnedMeshRenderer* r);

    std::vector<Item> opaqueItems_, transparentItems_, casterItems_;
    std::vector<Matrix4x4> skinScratch_;
};

}  // namespace engine
