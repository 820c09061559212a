#pragma once
// Reduces a triangle mesh toward a triangle budget with meshoptimizer's edge collapse, then
// drops unused vertices and orders what is left for the vertex cache.
#include <cstddef>

#include "tools/meshkit/TriMesh.h"

namespace meshkit {

class MeshSimplifier {
public:
    size_t targetTriangles = 6000;  // budget; the result may stay above it when the error cap is hit
    float maxError = 0.01f;         // 0..1 of the mesh extent: how far the surface may move

    void Simplify(TriMesh& mesh) const;
    // Removes vertices no triangle uses and renumbers the rest in first-use order.
    static void Compact(TriMesh& mesh);
};

}  // namespace meshkit
