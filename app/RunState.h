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
    // The per-frame hash of --record and --replay, cheap enough for every frame: each object's
    // place, rotation and activity, each component's enabled flag, the generator and the
    // particles; on every kFieldsEvery-th frame the reflected fields too, which cost a dump. A
    // difference only a field shows is found at the next such frame.
    static std::string FrameHash(const engine::Scene& scene, uint64_t frame);
    static constexpr uint64_t kFieldsEvery = 30;
};
