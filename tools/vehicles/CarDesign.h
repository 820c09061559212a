#pragma once
// The proportions and paint of one car. Cars are built a size up from real ones: the brawlers
// are 2.4 m tall and must fit behind the wheel.
#include <string>

#include "engine/core/Color.h"

namespace vehicles {

struct CarDesign {
    std::string id;                 // file stem: "player_car"
    std::string objectName;         // prefab root
    float length = 5.0f;            // m, bumper to bumper
    float width = 2.2f;             // m, body sides
    float sill = 0.25f;             // m, underside of the body above the ground
    float belt = 1.0f;              // m, top of the doors and bonnet
    float roof = 1.95f;             // m
    float cabinRear = -1.1f;        // m: where the cabin meets the body at the belt, rear and front
    float cabinFront = 0.85f;
    float roofRear = -0.8f;         // m: the roof's own rear and front edges
    float roofFront = 0.3f;
    float wheelbase = 3.1f;         // m
    float wheelInset = 0.17f;       // m from the body side to the wheel centre plane
    engine::Color paint{0.8f, 0.1f, 0.08f};
    engine::Color trim{0.1f, 0.1f, 0.11f};
    engine::Color interior{0.25f, 0.2f, 0.18f};
    bool stripes = false;           // racing stripes over bonnet and roof
    bool spoiler = false;
    bool taxiSign = false;
    bool boxy = false;              // van: upright front, no bonnet slope
    float mass = 1300.0f;           // kg
};

}  // namespace vehicles
