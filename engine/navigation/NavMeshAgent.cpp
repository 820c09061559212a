#include "engine/navigation/NavMeshAgent.h"

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/backend/CrowdSystem.h"
#include "engine/navigation/backend/NavWorld.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_COMPONENT(NavMeshAgent, Component) {
    r.Field("speed", &NavMeshAgent::speed);
    r.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    r.Field("acceleration", &NavMeshAgent::acceleration);
    r.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    r.Field("autoBraking", &NavMeshAgent::autoBraking);
    r.Field("radius", &NavMeshAgent::radius);
    r.Field("height", &NavMeshAgent::height);
    r.Field("baseOffset", &NavMeshAgent::baseOffset);
    r.Field("areaMask", &NavMeshAgent::areaMask);
    r.Field("updatePosition", &NavMeshAgent::updatePosition);
    r.Field("updateRotation", &NavMeshAgent::updateRotation);
    r.Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() { navbackend::CrowdSystem::Instance().Register(*this); }
void NavMeshAgent::OnDisable() { navbackend::CrowdSystem::Instance().Unregister(*this); }
void NavMeshAgent::OnDestroy() { navbackend::CrowdSystem::Instance().Unregister(*this); }

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // Brains send their goal every frame; the same point asked again keeps the path already
    // planned for it without searching the mesh for its nearest polygon once more (unless the
    // mesh or the agent's areas changed since, which may snap it elsewhere).
    if (state_.hasDestination && state_.placed && state_.requestedMask == areaMask &&
        state_.requestedGeneration == navbackend::NavWorld::Generation() &&
        (target - state_.requested).sqrMagnitude() < 1e-10f)
        return true;
    if (!navbackend::CrowdSystem::Instance().SetDestination(*this, target)) return false;
    state_.requested = target;
    state_.requestedMask = areaMask;
    state_.requestedGeneration = navbackend::NavWorld::Generation();
    return true;
}

Vector3 NavMeshAgent::destination() const {
    // With no destination the agent's own position, as nothing is being walked toward.
    return state_.hasDestination ? state_.destination : (state_.placed ? state_.position : transform()->position());
}

void NavMeshAgent::ResetPath() { navbackend::CrowdSystem::Instance().ResetPath(*this); }

bool NavMeshAgent::Warp(const Vector3& position) { return navbackend::CrowdSystem::Instance().Warp(*this, position); }

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
    const Vector3 from = state_.placed ? state_.position : transform()->position();
    return NavMesh::CalculatePath(from, target, areaMask, path);
}

}  // namespace engine
