#pragma once
// One segment of the physics debug view (collider outlines, contact points and normals).
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace engine {

struct DebugLine {
    Vector3 from{0, 0, 0};  // world (m)
    Vector3 to{0, 0, 0};    // world (m)
    Color color;
};

}  // namespace engine
