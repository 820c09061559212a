#include "engine/core/Random.h"

namespace engine {

RandomStream& Random::Stream() {
    // Function-local so anything drawing during static initialisation still finds it seeded.
    static RandomStream stream(0);
    return stream;
}

uint32_t& Random::Seed() {
    static uint32_t seed = 0;
    return seed;
}

}  // namespace engine
