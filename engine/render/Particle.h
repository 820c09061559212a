#pragma once
// One live billboard of a ParticleSystem (world space); colour and size over life come from the system.
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Particle {
    Vector3 position;      // m, world
    Vector3 velocity;      // m/s
    float age = 0.0f;      // s
    float lifetime = 1.0f; // s
    float size = 0.1f;     // m at birth
    float rotation = 0.0f; // deg about the view axis
};

}  // namespace engine
