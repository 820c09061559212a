#pragma once
// One point of a contact between two colliders, as seen from the receiving side.
#include "engine/core/Vector3.h"

namespace engine {

class Collider;

struct ContactPoint {
    Vector3 point{0, 0, 0};   // world position (m)
    Vector3 normal{0, 0, 0};  // world normal, pointing from the other collider toward this one
    float separation = 0;     // m; negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace engine
