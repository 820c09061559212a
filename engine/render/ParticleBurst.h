#pragma once
// A number of particles emitted at once at a time into the system's cycle.
namespace engine {

struct ParticleBurst {
    float time = 0.0f;  // s after the cycle starts
    int count = 10;     // particles, >= 0
};

}  // namespace engine
