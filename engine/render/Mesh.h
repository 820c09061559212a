#pragma once
// Triangle geometry: vertex streams, one index list per submesh (each submesh takes its own
// material), object-space bounds, and for skinned meshes bone weights and bind poses.
//
// Edit the public streams, then call RecalculateBounds (and RecalculateNormals when the shape
// changed); MarkModified alone tells the GPU copy to follow without touching bounds.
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

    Mesh();

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    size_t triangleCount() const;
    size_t triangleCount(int submesh) const;
    bool isSkinned() const { return !boneWeights.empty() && !bindposes.empty(); }

    // Stream lengths and index ranges; false with the first fault in error.
    bool Validate(std::string& error) const;
    // Reorders each submesh's triangles for the GPU's vertex cache (meshoptimizer).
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
