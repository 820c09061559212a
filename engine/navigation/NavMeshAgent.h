#pragma once
// A character that walks the navigation mesh: given a destination it plans a path, steers
// around other agents (the crowd) and moves and turns its own transform. Disabling it takes it
// off the mesh and drops its path; enabling places it again where its transform stands.
#include <cstdint>

#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/scene/Component.h"

namespace engine {

namespace navbackend {
class CrowdSystem;
}

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;             // m/s, top speed along the path
    float angularSpeed = 120.0f;    // deg/s, turn rate of the transform toward its motion
    float acceleration = 8.0f;      // m/s^2, speeding up and braking
    float stoppingDistance = 0.0f;  // m, arrival when this close to the destination
    bool autoBraking = true;        // slow down so as to stop at the destination
    float radius = 0.5f;            // m, kept from walls and other agents
    float height = 2.0f;            // m
    float baseOffset = 0.0f;        // m, transform height above the mesh surface
    int areaMask = -1;              // areas it may walk (bit of area id n is 1 << (n - 1))
    bool updatePosition = true;     // the agent writes its transform position
    bool updateRotation = true;     // the agent turns its transform toward its motion

    // Destination. False (with a diagnostic) when the agent is not on the mesh.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const;  // the requested point (mesh point once the path is planned)
    void ResetPath();
    // Moves the agent to the mesh point nearest position (within its height); drops the path.
    bool Warp(const Vector3& position);

    bool hasPath() const { return state_.hasPath; }
    bool pathPending() const { return state_.pathPending; }
    bool isOnNavMesh() const { return state_.placed; }
    float remainingDistance() const { return state_.remainingDistance; }  // m along the path
    Vector3 velocity() const { return state_.velocity; }                  // m/s
    Vector3 desiredVelocity() const { return state_.desiredVelocity; }    // m/s, after avoidance
    Vector3 nextPosition() const { return state_.position; }              // m, simulated position
    Vector3 steeringTarget() const { return state_.steeringTarget; }      // next corner
    bool isStopped() const { return state_.isStopped; }
    void SetIsStopped(bool stopped) { state_.isStopped = stopped; }
    NavMeshPathStatus pathStatus() const { return state_.pathStatus; }
    // Corners from the agent along its current path (the whole path when planned).
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class navbackend::CrowdSystem;
    struct State {
        bool registered = false;
        bool placed = false;
        bool hasPath = false;
        bool pathPending = false;
        bool isStopped = false;
        bool hasDestination = false;
        bool warnedOffMesh = false;
        bool warnedDestination = false;
        NavMeshPathStatus pathStatus = NavMeshPathStatus::PathInvalid;
        float remainingDistance = 0.0f;
        Vector3 destination;
        Vector3 velocity;
        Vector3 desiredVelocity;
        Vector3 position;
        Vector3 steeringTarget;
        Vector3 written;  // last position the agent gave its transform
        Vector3 requested;     // the point last given to SetDestination (before snapping to the mesh)
        int requestedMask = -1;  // the area mask it was snapped with
        uint64_t requestedGeneration = 0;  // the mesh it was snapped on
        int slot = -1;    // in the crowd system's table
    };
    State state_;
};

}  // namespace engine
