#pragma once
// A named point of the layout: where something spawns, stands or is reached.
#include <string>

#include "engine/core/Vector3.h"

namespace tools {

class CitySpot {
public:
    std::string name;
    std::string kind;          // "spawn_hostile", "objective", "lamp", "parked_car", ...
    engine::Vector3 position;  // m, on the ground it stands on
    float yaw = 0.0f;          // deg about +y, 0 faces +z
    std::string prop;          // what goes there when the kind alone does not say ("crate", "pistol")
    int order = -1;            // objective spots: their place in the chain, else -1
};

}  // namespace tools
