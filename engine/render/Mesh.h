#pragma once
// Triangle geometry: vertex streams, one index list per submesh (each submesh takes its own
// material), object-space bounds, and for skinned meshes bone weights and bind poses.
//
// Edit the public streams, then call RecalculateBounds (and RecalculateNormals when the shape
// changed); MarkModified alone tells the GPU copy to follow without touching bounds.
// Coarser levels of detail share the vertex streams and carry their own index lists; the
// renderer picks one by distance from the camera.
//
// Content files: see docs/formats.md ("brawler-mesh").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/BoneWeight.h"

namespace engine {

// One coarser level of detail: the same submeshes with fewer triangles over the same vertices.
struct MeshLod {
    float distance = 0.0f;   // m from the camera to the bounds centre where this level takes over
    bool castShadows = true; // false: renderers this far cast no shadow
    std::vector<std::vector<uint32_t>> submeshes;  // one triangle list per base submesh
};

// What GenerateLods aims for at one level.
struct MeshLodSpec {
    float distance = 0.0f;    // m
    float triangleRatio = 0.5f;  // 0..1 of the base triangles kept
    bool castShadows = true;
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;                   // m, object space
    std::vector<Vector3> normals;                    // unit, one per vertex (or empty: flat shading by face is not kept)
    std::vector<Vector2> uv;                         // 0..1 texture coordinates, one per vertex or empty
    std::vector<Color> colors;                       // per-vertex tint, one per vertex or empty (white)
    std::vector<std::vector<uint32_t>> submeshes;    // triangle lists, three indices per triangle
    std::vector<BoneWeight> boneWeights;             // one per vertex, skinned meshes only
    std::vector<Matrix4x4> bindposes;                // per bone: mesh space to the bone's space at bind time
    std::vector<MeshLod> lods;                       // coarser levels, by increasing distance (none = one level)

    Mesh();

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    size_t triangleCount() const;
    size_t triangleCount(int submesh) const;
    // Level 0 is the base submeshes, level k is lods[k - 1].
    int lodCount() const { return 1 + static_cast<int>(lods.size()); }
    int LodFor(float distance) const;
    const std::vector<uint32_t>& indices(int lod, int submesh) const;
    size_t triangleCount(int lod, int submesh) const;
    bool LodCastsShadows(int lod) const { return lod <= 0 || lods[static_cast<size_t>(lod - 1)].castShadows; }
    // Replaces lods with simplified index lists (meshoptimizer edge collapse, borders and
    // vertices kept, so skin weights and UV seams stay valid). A level that would not drop
    // below 90% of the one before is left out.
    void GenerateLods(const std::vector<MeshLodSpec>& levels);
    bool isSkinned() const { return !boneWeights.empty() && !bindposes.empty(); }

    // Stream lengths and index ranges; false with the first fault in error.
    bool Validate(std::string& error) const;
    // Reorders each submesh's triangles (and each level's) for the GPU's vertex cache (meshoptimizer).
    void OptimizeIndexOrder();

    void MarkModified();
    // Unique across all meshes and all their edits: the GPU copy keys on it.
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

private:
    Bounds bounds_;
    uint64_t id_;
    uint64_t version_;
};

}  // namespace engine
