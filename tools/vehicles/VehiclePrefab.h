#pragma once
// Prefabs and values files of the vehicles: the player's car and motorcycle (rigid body,
// colliders, wheel colliders tuned from the project's physics settings, seat, hand and foot
// targets, entry area), the traffic cars (kinematic, the wheel spinners' hierarchy, a detection
// volume in front) and the rotor prop.
#include <nlohmann/json.hpp>
#include <string>

#include "tools/vehicles/CarDesign.h"

namespace vehicles {

class VehiclePrefab {
public:
    static constexpr int kVehicleLayer = 13;
    static constexpr int kTriggerLayer = 17;
    static constexpr const char* kMaterial = "vehicles/vehicle.material.json";
    static constexpr const char* kGlassMaterial = "vehicles/glass.material.json";

    // Seat heights come from the brawlers' seated hips above their feet (m).
    float carHipsAboveRoot = 1.03f;
    float bikeHipsAboveRoot = 1.08f;
    nlohmann::json carTuning;   // wheel tuning "car" from the physics settings
    nlohmann::json bikeTuning;  // wheel tuning "motorcycle"

    static std::string Mesh(const std::string& name) { return "vehicles/" + name + ".mesh.json"; }

    nlohmann::json PlayerCar(const CarDesign& d) const;
    nlohmann::json PlayerCarValues(const CarDesign& d) const;
    nlohmann::json TrafficCar(const CarDesign& d) const;
    nlohmann::json TrafficCarValues(const CarDesign& d) const;
    nlohmann::json Motorcycle(float wheelbase) const;
    nlohmann::json MotorcycleValues() const;
    nlohmann::json RotorProp(float mastHeight) const;

    // The WheelCollider fields of a tuning object (physics.json "wheelTunings" entry).
    static nlohmann::json WheelFields(const nlohmann::json& tuning);
    static float Radius(const nlohmann::json& tuning);
    static float Suspension(const nlohmann::json& tuning);
    static float Target(const nlohmann::json& tuning);
    static float WheelWidth(const CarDesign& d) { return d.width * 0.15f; }
};

}  // namespace vehicles
