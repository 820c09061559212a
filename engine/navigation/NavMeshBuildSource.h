#pragma once
// One piece of level geometry handed to the baker, already in world space. A box is a closed
// solid: the columns it covers are filled from its bottom to its top, so no walkable floor is
// left inside it. A triangle soup is surfaces only; its front faces wind clockwise seen from the
// front (the engine's left-handed convention: (0,0,0), (0,0,1), (1,0,0) faces up).
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

enum class NavMeshSourceShape { Triangles, Box };

struct NavMeshBuildSource {
    NavMeshSourceShape shape = NavMeshSourceShape::Triangles;
    std::vector<Vector3> vertices;  // m, world space (a box carries its 8 corners)
    std::vector<int> indices;       // three per triangle, into vertices
    int area = 1;                   // 1..16, see NavMeshBuildSettings::areas
    bool walkable = true;           // false: blocks and carves, never walked on
    // Box only: centre (m), unit local axes in world space, half size along them (m).
    Vector3 boxCenter;
    Vector3 boxAxes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 boxHalfExtents;
};

}  // namespace engine
