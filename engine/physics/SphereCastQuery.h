#pragma once
// One sphere cast of a group answered together (Physics::SphereCastBatch).
#include "engine/core/Vector3.h"

namespace engine {

struct SphereCastQuery {
    Vector3 origin{0, 0, 0};      // m, world: the sphere's centre at the start
    float radius = 0;             // m, above 0
    Vector3 direction{0, -1, 0};  // need not be unit length
    float maxDistance = 1e30f;    // m the centre may travel (longer casts are cut as SphereCast's)
};

}  // namespace engine
