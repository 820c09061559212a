#pragma once
// The answer of a navigation mesh query (nearest point, surface ray, edge distance).
#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

struct NavMeshHit {
    Vector3 position = Vector3::positiveInfinity();  // m, world point found (infinity when none)
    Vector3 normal = Vector3::zero();  // unit; surface up for samples, wall normal for rays
    float distance = Mathf::Infinity;  // m, from the query point
    int mask = 0;                      // area mask bit of the polygon found
    bool hit = false;                  // true when something was found
};

}  // namespace engine
