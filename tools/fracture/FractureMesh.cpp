/*
 * Derives a mesh's box and triangle count from its streams and checks that the streams and index
 * lists fit together.
 */
#include "tools/fracture/FractureMesh.h"

namespace tools {

void FractureMesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = engine::Bounds();
        return;
    }
    // Starts from a real vertex, not zero, or the origin would be pulled into the box: x from 2 to
    // 3 would become 0 to 3.
    engine::Vector3 mn = vertices[0], mx = vertices[0];
    for (const engine::Vector3& v : vertices) {
        mn = engine::Vector3::Min(mn, v);
        mx = engine::Vector3::Max(mx, v);
    }
    bounds.SetMinMax(mn, mx);
}

size_t FractureMesh::TriangleCount() const {
    size_t n = 0;
    // Integer division ignores a trailing partial triangle: 7 indices count as 2.
    for (const auto& s : submeshes) n += s.size() / 3;
    return n;
}

// Stops at the first fault, so error describes one problem; on success error is left untouched.
bool FractureMesh::Validate(std::string& error) const {
    if (normals.size() != vertices.size() || uv.size() != vertices.size()) {
        error = "mesh '" + name + "': normals/uv streams do not match the vertex count";
        return false;
    }
    for (size_t s = 0; s < submeshes.size(); ++s) {
        if (submeshes[s].size() % 3 != 0) {
            error = "mesh '" + name + "': submesh " + std::to_string(s) + " is not a whole number of triangles";
            return false;
        }
        for (int i : submeshes[s]) {
            if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
                error = "mesh '" + name + "': submesh " + std::to_string(s) + " names vertex " + std::to_string(i) +
                        " of " + std::to_string(vertices.size());
                return false;
            }
        }
    }
    return true;
}

}  // namespace tools
