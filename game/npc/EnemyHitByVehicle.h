#pragma once
// Lets a driven vehicle knock hostile characters down: a struck "Enemy" is replaced at once by
// its ragdoll (gone 3 s later) and drops its weapon, whatever its health. Sits on the vehicle (or
// a part of it); two paths:
//   - contacts: the vehicle's body runs into the character; the death event fires and the player
//     counts the kill;
//   - the optional forward ray from rayPoint (1 m): a quiet kill, no event, no count.
// The vehicle that counts is the one this component belongs to (its own object or the nearest
// parent); only where there is none does the first Vehicle of the scene decide.
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"

class Vehicle;

class EnemyHitByVehicle : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    int isUsingRay = 0;                           // 1: also run the forward ray every frame
    engine::Ref<engine::Transform> rayPoint;      // origin and direction of that ray

    static constexpr float kRayLength = 1.f;      // m
    static constexpr float kRagdollLife = 3.f;    // s

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // The vehicle whose IsOn decides (for tests and the overlay).
    Vehicle* OwnVehicle();

private:
    bool VehicleIsOn();
    // Replaces the character by its ragdoll and drops its weapon. False when the character has
    // no enemy brain to take the templates from (then it is left alone).
    bool KnockDown(engine::GameObject* enemy, engine::Transform* at, bool fireDeathEvent);

    engine::RaycastHit hit;
    engine::Ref<Vehicle> vehicle_;
    bool searchedOwn_ = false;
};
