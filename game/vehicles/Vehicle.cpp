#include "game/vehicles/Vehicle.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_ENUM(VehicleType, "VehicleType", {{"Car", 0}, {"Motorcycle", 1}});

BRAWLER_COMPONENT(Vehicle, Component) {
    r.Field("TypeOfVehicle", &Vehicle::TypeOfVehicle);
    r.Field("PlayerLocation", &Vehicle::PlayerLocation);
    r.Field("LeftHandPositionIK", &Vehicle::LeftHandPositionIK);
    r.Field("RightHandPositionIK", &Vehicle::RightHandPositionIK);
    r.Field("LeftFootPositionIK", &Vehicle::LeftFootPositionIK);
    r.Field("RightFootPositionIK", &Vehicle::RightFootPositionIK);
    r.Field("IsOn", &Vehicle::IsOn);
}
