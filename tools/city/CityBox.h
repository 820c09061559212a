#pragma once
// One oriented box of the city layout: ground, kerbs, buildings, steps, ramps, walls, volumes.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace tools {

class CityBox {
public:
    std::string name;
    std::string kind;          // "road", "pavement", "crossing", "kerb_ramp", "building", "step", ...
    engine::Vector3 position;  // m, centre of the box
    engine::Vector3 size;      // m, full edge lengths in the box's own axes
    engine::Vector3 rotation;  // deg, Euler (x pitch, y yaw, z roll) applied z, x, y
    std::string tag = "Untagged";
    std::string layer = "Default";
    engine::Color colour = engine::Color(1, 1, 1, 1);
    std::string material;
    std::string surface;       // footstep surface: "Asphalt", "Grass", "Metal" or empty
    bool walkable = false;     // its top is ground a character stands on
    bool trigger = false;      // a volume, not a solid
    std::string component;     // the behaviour the volume carries ("IndoorManager", ...), or empty
    float rise = 0.0f;         // m, steps: height of the top above the ground it stands on
    float slopeDeg = 0.0f;     // deg, ramps and slopes: angle of the top face from horizontal
    int floors = 0;            // buildings: storeys, for the window rows
};

}  // namespace tools
