#pragma once
// Counters of the structural work the physics world has done since it was made: what the
// overlay shows and what tests use to see that steady scenes cost no rebuilds.
#include <cstdint>

namespace engine {

struct PhysicsStats {
    uint64_t steps = 0;          // simulation steps taken
    uint64_t bodiesRebuilt = 0;  // compound, mass and settings of a body built again
    uint64_t jointsBuilt = 0;    // joint constraints made (first build included)
    int movingStatics = 0;       // static colliders moved by code, refreshed by Bullet every step
    uint64_t restingTreeBuilds = 0;  // whole rebuilds of the broadphase tree of resting proxies
};

}  // namespace engine
