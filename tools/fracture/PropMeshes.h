#pragma once
// The props the baker breaks, built in code: a wooden crate, an oil barrel, a glass panel and a
// concrete road barrier. All are closed, convex and single-submesh: a cut's cap is a fan around
// the first cut point of each submesh, which closes a convex section exactly only when one
// submesh holds the whole rim. They sit on the ground (y = 0) centred on the vertical axis.
#include <memory>

#include "tools/fracture/FractureMesh.h"

namespace tools {

class PropMeshes {
public:
    // An axis-aligned box of the given size (m), flat faces, each face mapped 0..1.
    static std::shared_ptr<FractureMesh> Box(const char* name, float sizeX, float sizeY, float sizeZ, bool onGround);
    // A cylinder standing on the ground: smooth sides and flat lids.
    static std::shared_ptr<FractureMesh> Cylinder(const char* name, float radius, float height, int segments);
    // A barrier: a sloped-sided profile (wide base, low vertical lip, narrow chamfered top)
    // extruded along z.
    static std::shared_ptr<FractureMesh> Barrier(const char* name, float length);
};

}  // namespace tools
