#pragma once
// The shipped player car and motorcycle (content/prefabs) on flat ground, driven through the
// input map exactly as from a keyboard: the facade gathers the virtual axes and buttons, the
// vehicle reads the facade. A player stands by so the vehicle has someone to switch it on.
// One frame = one physics step of 0.02 s.
#include <cmath>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Prefab.h"
#include "game/vehicles/Vehicle.h"
#include "game_player/PlayerFixture.h"

namespace test {

class VehicleFixture : public PlayerFixture {
protected:
    // Instantiates a vehicle template of content/prefabs at a place, facing yaw degrees.
    Vehicle* Spawn(const std::string& prefab, engine::Vector3 at = {0, 0.05f, 0}, float yaw = 0.f) {
        std::string error;
        auto p = engine::Assets::Load<engine::Prefab>(prefab, error);
        EXPECT_TRUE(p) << error;
        if (!p) return nullptr;
        engine::GameObject* go = engine::Instantiate(p->root(), at, engine::Quaternion::Euler(0, yaw, 0));
        return go ? go->GetComponent<Vehicle>() : nullptr;
    }
    Vehicle* Car(engine::Vector3 at = {0, 0.05f, 0}, float yaw = 0.f) { return Spawn("prefabs/player_car.json", at, yaw); }
    Vehicle* Bike(engine::Vector3 at = {0, 0.05f, 0}, float yaw = 0.f) {
        return Spawn("prefabs/player_motorcycle.json", at, yaw);
    }

    // Speed along the vehicle's own forward axis (m/s).
    static float ForwardSpeed(const Vehicle& v) {
        return engine::Vector3::Dot(v.rb->velocity(), v.transform()->forward());
    }
    // Roll in degrees, -180..180 (positive leans to the left).
    static float Roll(const Vehicle& v) { return engine::Mathf::DeltaAngle(0.f, v.transform()->eulerAngles().z); }
    static float Yaw(const Vehicle& v) { return v.transform()->eulerAngles().y; }
};

}  // namespace test
