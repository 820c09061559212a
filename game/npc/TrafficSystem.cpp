/*
 * Runs a two-state loop: while moving, Update turns the vehicle to the current point and renews
 * the agent's destination, and on arrival it switches to waiting. The next Update counts the timer
 * down, advances the index and switches back. The agent's speed is copied from patrolWalkSpeed at
 * the end, in either state, so another component can stop the vehicle by writing that field.
 */
#include "game/npc/TrafficSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_ENUM(TrafficSystem::PatrolBehaviorState, "PatrolBehaviorState",
             {{"MovingToNextPatrolPoint", 0}, {"WaitingForNextMove", 1}});

BRAWLER_COMPONENT(TrafficSystem, Component) {
    r.Field("patrolPoints", &TrafficSystem::patrolPoints);
    r.Field("patrolWalkSpeed", &TrafficSystem::patrolWalkSpeed);
}

void TrafficSystem::Start() {
    patrolBehaviorState = PatrolBehaviorState::MovingToNextPatrolPoint;
    patrolPointIndex = 0;
    timeToWaitBeforeNextMove = -1.f;
    navMeshAgent = GetComponent<NavMeshAgent>();
    if (navMeshAgent) navMeshAgent->acceleration = 2.f;
}

void TrafficSystem::Update() {
    // An empty loop or a destroyed point leaves the vehicle where it is rather than driving it
    // toward the origin.
    const int count = static_cast<int>(patrolPoints.size());
    // The index is checked against the present size, so a list that has shrunk gives null here
    // instead of a read past its end.
    Transform* target = count > 0 && patrolPointIndex < count ? patrolPoints[size_t(patrolPointIndex)].get() : nullptr;
    if (!navMeshAgent || !target) {
        if (!warned_) {
            warned_ = true;
            Diag::Warning(transform()->Path() + (navMeshAgent ? ": TrafficSystem.patrolPoints has no point " +
                                                                    std::to_string(patrolPointIndex)
                                                              : std::string(": TrafficSystem needs a NavMeshAgent")) +
                          "; the vehicle stays put");
        }
        return;
    }

    if (patrolBehaviorState == PatrolBehaviorState::WaitingForNextMove) {
        timeToWaitBeforeNextMove -= Time::deltaTime();
        // Arrival sets the timer to 0, so the first frame with time in it passes: 0 - 0.016 =
        // -0.016. With a frame time of 0 the vehicle goes on waiting.
        if (timeToWaitBeforeNextMove < 0.f) {
            // Wraps from the last point to the first: with 4 points, (3 + 1) % 4 = 0. count is at
            // least 1 here, since a target was found.
            patrolPointIndex = (patrolPointIndex + 1) % count;
            patrolBehaviorState = PatrolBehaviorState::MovingToNextPatrolPoint;
        }
    } else {
        const Vector3 goal = target->position();
        const Vector3 toGoal = goal - transform()->position();
        if (toGoal.sqrMagnitude() > 1e-10f) transform()->SetRotation(Quaternion::LookRotation(toGoal, Vector3::up()));
        if (navMeshAgent->isOnNavMesh()) navMeshAgent->SetDestination(goal);
        // The distance includes height, so a point has to lie near the level of the vehicle's
        // origin to be reached.
        if (toGoal.magnitude() < 0.5f) {
            timeToWaitBeforeNextMove = 0.f;
            patrolBehaviorState = PatrolBehaviorState::WaitingForNextMove;
        }
    }
    navMeshAgent->speed = patrolWalkSpeed;
}
