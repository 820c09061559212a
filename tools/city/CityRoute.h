#pragma once
// A named list of points: a traffic patrol loop along a lane, or a walking path.
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace tools {

class CityRoute {
public:
    std::string name;
    std::string kind;                      // "traffic_loop"
    bool closed = true;                    // the last point leads back to the first
    std::vector<engine::Vector3> points;   // m, in travel order
};

}  // namespace tools
