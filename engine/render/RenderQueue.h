#pragma once
// The CPU half of drawing one camera: cull the renderers (layer, draw distance, frustum), sort
// what is left by material and mesh, and cut it into instanced batches; do the same for the
// shadow casters seen by the light. The GPU backend only walks the lists this builds, so the
// lists, their counts and their cost can be tested and measured without a GPU.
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
    float model[16];  // object to world, column-major
    float tint[4];    // renderer colour times decal opacity
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;      // null in the shadow pass
    const Texture* texture = nullptr;        // decals: their texture (material is null)
    const SkinnedMeshRenderer* skinned = nullptr;  // one skinned renderer, not instanced
    int submesh = 0;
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

    Matrix4x4 view, projection, viewProjection;
    Vector3 cameraPosition;
    Frustum frustum;
    ShadowView shadow;

    std::vector<DrawBatch> opaque;       // by material, then mesh
    std::vector<DrawBatch> transparent;  // back to front, one renderer each
    std::vector<DrawBatch> decals;       // by texture, oldest first
    std::vector<DrawBatch> shadowCasters;
    std::vector<InstanceData> instances;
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
    };
    void AppendBatches(std::vector<Item>& items, std::vector<DrawBatch>& out, bool shadowPass);

    std::vector<Item> opaqueItems_, transparentItems_, casterItems_;
};

}  // namespace engine
