/*
 * Reduces a mesh to a triangle budget, orders its triangles for the vertex cache and drops
 * vertices no longer used. Meshes within the budget still get the last two steps.
 */
#include "tools/meshkit/MeshSimplifier.h"

#include <meshoptimizer.h>

namespace meshkit {

void MeshSimplifier::Simplify(TriMesh& mesh) const {
    if (mesh.indices.empty()) return;
    if (mesh.triangleCount() > targetTriangles) {
        std::vector<uint32_t> out(mesh.indices.size());
        float error = 0.0f;
        // The target is counted in indices, three per triangle. The error limit can stop the
        // reduction early, so n may stay above the target.
        size_t n = meshopt_simplify(out.data(), mesh.indices.data(), mesh.indices.size(), &mesh.positions[0].x,
                                    mesh.positions.size(), sizeof(engine::Vector3), targetTriangles * 3, maxError, 0,
                                    &error);
        out.resize(n);
        mesh.indices.swap(out);
    }
    meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.size());
    Compact(mesh);
}

void MeshSimplifier::Compact(TriMesh& mesh) {
    const size_t count = mesh.positions.size();
    // New numbers follow first use: indices 5, 2, 5 become 0, 1, 0.
    std::vector<uint32_t> remap(count, ~0u);
    uint32_t next = 0;
    for (uint32_t& i : mesh.indices) {
        if (remap[i] == ~0u) remap[i] = next++;
        i = remap[i];
    }
    auto shuffle = [&](auto& stream) {
        // Streams without one entry per original vertex, such as absent ones, are left alone.
        if (stream.size() != count) return;
        std::remove_reference_t<decltype(stream)> moved(next);
        for (size_t v = 0; v < count; ++v)
            if (remap[v] != ~0u) moved[remap[v]] = stream[v];
        stream.swap(moved);
    };
    shuffle(mesh.positions);
    shuffle(mesh.normals);
    shuffle(mesh.colors);
    shuffle(mesh.owners);
    shuffle(mesh.skin);
}

}  // namespace meshkit
