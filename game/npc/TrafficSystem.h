#pragma once
// A traffic vehicle driving a navigation agent round a fixed loop of patrol points, for ever.
// It pauses one frame at each point it reaches, faces the point it heads for every frame, and
// takes its speed from patrolWalkSpeed every frame (the vehicle's detection volume writes 0
// there to stop it).
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/SceneModule.h"

class TrafficSystem : public engine::Component {
public:
    enum class PatrolBehaviorState { MovingToNextPatrolPoint = 0, WaitingForNextMove = 1 };

    // ---- Scene data -----------------------------------------------------------------------
    std::vector<engine::Ref<engine::Transform>> patrolPoints;  // the loop, visited in order; >= 1
    float patrolWalkSpeed = 0.f;  // m/s, agent speed applied every frame; 0 stops the vehicle

    void Start() override;
    void Update() override;

    // Read-only views for the overlay and tests.
    PatrolBehaviorState state() const { return patrolBehaviorState; }
    int pointIndex() const { return patrolPointIndex; }
    engine::NavMeshAgent* agent() const { return navMeshAgent.get(); }

private:
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    PatrolBehaviorState patrolBehaviorState = PatrolBehaviorState::MovingToNextPatrolPoint;
    int patrolPointIndex = 0;
    float timeToWaitBeforeNextMove = -1.f;  // s left at the reached point
    bool warned_ = false;                   // one diagnostic for a broken loop or a missing agent
};
