#pragma once
// The trigger volume in front of a traffic vehicle. A hostile, the player or the player's own
// vehicle entering it stops the vehicle, drops its engine note and stops its wheels; the first
// of them to leave sets it going again. Bodies are not counted: with two in front, the first to
// leave restarts the vehicle.
//
// Scene contract: the first child of the TrafficSystem's object holds the four wheels (children
// 0..3), and the first child of each wheel carries its WheelSpin.
#include <array>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"

class TrafficSystem;
class WheelSpin;

class VehicleDetection : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    engine::Ref<TrafficSystem> trafficSys;  // the vehicle this volume belongs to

    static constexpr float kStoppedPitch = 0.6f;
    static constexpr float kMovingPitch = 0.9f;
    static constexpr float kMovingWheelSpin = -6.f;  // deg per frame

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    float savedSpeed() const { return savedPatrolWalkSpeed; }

private:
    static bool StopsTraffic(const engine::Collider* other);
    void SetWheels(float rotSpeed);

    float savedPatrolWalkSpeed = 0.f;         // m/s, the vehicle's speed at start
    engine::Ref<engine::AudioSource> vehicleSound;  // the vehicle's own engine loop
    std::array<engine::Ref<WheelSpin>, 4> wheels_;  // found once at start
    bool ready_ = false;
};
