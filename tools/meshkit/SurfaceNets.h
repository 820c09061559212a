#pragma once
// Polygonises a signed distance shape with surface nets: one vertex per grid cell the surface
// crosses, one quad per crossed grid edge. Vertices are then pulled onto the surface and take
// the shape's gradient as normal and the shape's colour and bone.
#include "tools/meshkit/SdfShape.h"
#include "tools/meshkit/TriMesh.h"

namespace meshkit {

class SurfaceNets {
public:
    float cellSize = 0.02f;   // m, grid spacing
    int projectSteps = 3;     // Newton steps pulling each vertex onto the surface

    TriMesh Polygonise(const SdfShape& shape) const;
};

}  // namespace meshkit
