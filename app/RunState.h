#pragma once
// The summary line's `state_hash`: every object's transform and reflected fields (the dump), and
// the randomness a run used that no field holds: the engine-wide generator once anything has drawn
// from it (which footstep clip played, say), and the live particles of every effect. Two runs with
// the same seed and input give the same hash; a run that drew random numbers gives another hash
// for another seed.
#include <string>

namespace engine {
class Scene;
}

class RunState {
public:
    // Right after the generator is seeded: the state a run that never draws still has at the end.
    static void MarkSeeded();
    static std::string Hash(const engine::Scene& scene);
};
