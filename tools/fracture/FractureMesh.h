#pragma once
// The triangle mesh the fracture baker cuts: vertex streams, one index list per submesh (each
// submesh takes its own material) and object-space bounds. Front faces wind so that
// Cross(b - a, c - a) points outward, as the renderer expects.
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace tools {

class FractureMesh {
public:
    std::string name;
    std::vector<engine::Vector3> vertices;     // m, object space
    std::vector<engine::Vector3> normals;      // one per vertex
    std::vector<engine::Vector2> uv;           // one per vertex, 0..1
    std::vector<std::vector<int>> submeshes;   // three indices per triangle
    engine::Bounds bounds;                     // m; follows the vertices after RecalculateBounds

    // The box of the vertices; a mesh without vertices gets the zero box at the origin.
    void RecalculateBounds();
    size_t TriangleCount() const;
    // Stream lengths agree and every index names a vertex; false with the fault in error.
    bool Validate(std::string& error) const;
};

}  // namespace tools
