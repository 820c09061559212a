#pragma once
// Where a wheel touches the ground and how it slips there.
#include "engine/core/Vector3.h"

namespace engine {

class Collider;

struct WheelHit {
    Vector3 point{0, 0, 0};           // world contact point (m)
    Vector3 normal{0, 0, 0};          // world ground normal
    Vector3 forwardDir{0, 0, 0};      // world rolling direction on the ground
    Vector3 sidewaysDir{0, 0, 0};     // world sideways direction on the ground
    float force = 0;                  // N, suspension force this step
    float forwardSlip = 0;            // longitudinal slip ratio (+ = wheel spins faster than it rolls)
    float sidewaysSlip = 0;           // lateral slip ratio (+ = sliding to the wheel's right)
    Collider* collider = nullptr;     // the ground collider
};

}  // namespace engine
