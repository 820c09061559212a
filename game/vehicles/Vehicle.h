#pragma once
// A car or motorcycle the player can drive. This holds what the player and the camera rig read;
// the driving model joins the class in its own files.
#include "engine/scene/SceneModule.h"

enum class VehicleType { Car = 0, Motorcycle = 1 };

class Vehicle : public engine::Component {
public:
    // Scene data.
    VehicleType TypeOfVehicle = VehicleType::Car;  // car or motorcycle
    engine::Ref<engine::Transform> PlayerLocation;       // the seat
    engine::Ref<engine::Transform> LeftHandPositionIK;   // limb targets while driving
    engine::Ref<engine::Transform> RightHandPositionIK;
    engine::Ref<engine::Transform> LeftFootPositionIK;
    engine::Ref<engine::Transform> RightFootPositionIK;
    bool IsOn = false;  // the vehicle takes the player's driving input while true
};
