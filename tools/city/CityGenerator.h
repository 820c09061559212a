#pragma once
// Lays out the first level's city from a seed: a grid of blocks with two-lane streets, pavements
// with kerbs and crossings (dropped kerbs at both ends), buildings of varied height and colour,
// a park, a plaza with stairs and single steps of 0.1 to 0.5 m, ramps, a slope too steep to
// stand on, a loop-the-loop stunt ramp, a waterfront whose water kills, an enterable warehouse
// with its indoor volume and sliding two-leaf door, obstacles, street furniture, traffic loops
// and every spawn, pickup, objective and activity spot the level needs.
#include <cstdint>

#include "tools/city/CityLayout.h"

namespace tools {

class CityGenerator {
public:
    static constexpr uint32_t kDefaultSeed = 1905;
    static CityLayout Generate(uint32_t seed = kDefaultSeed);
};

}  // namespace tools
