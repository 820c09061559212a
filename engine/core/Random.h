#pragma once
// The engine-wide seeded generator. Gameplay draws from it; the app seeds it once (--seed) so a
// run with the same seed and input is the same run. It starts from seed 0 until InitState is
// called. Not thread-safe: it belongs to the game thread. Tools that need numbers of their own
// keep a RandomStream instead, so they do not shift the game's sequence.
#include <cstdint>

#include "engine/core/Quaternion.h"
#include "engine/core/RandomStream.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Random {
public:
    using State = RandomStream::State;

    static void InitState(uint32_t seed) {
        Seed() = seed;
        Stream().InitState(seed);
    }
    // The seed of the last InitState (the run's --seed). Components that keep a stream of their
    // own mix it into theirs, so another run seed gives other numbers there too.
    static uint32_t seed() { return Seed(); }
    static State GetState() { return Stream().GetState(); }
    static void SetState(const State& s) { Stream().SetState(s); }

    // 0..1, both ends included.
    static float Value() { return Stream().Value(); }
    // a..b, both ends included; a == b gives a.
    static float Range(float a, float b) { return Stream().Range(a, b); }
    // a..b-1; a >= b gives a.
    static int Range(int a, int b) { return Stream().Range(a, b); }
    static Vector3 insideUnitSphere() { return Stream().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return Stream().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return Stream().insideUnitCircle(); }
    static Quaternion rotation() { return Stream().rotation(); }

private:
    static RandomStream& Stream();
    static uint32_t& Seed();
};

}  // namespace engine
