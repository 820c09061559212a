/*
 * On each physics step an agent without a path gets a random point near the character, moved onto
 * the navigation mesh, as its next destination.
 */
#include "game/npc/RandomlyMove.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(RandomlyMove, Component) {}

NavMeshAgent* RandomlyMove::Agent() {
    // A failed lookup is not remembered, so an agent added later is still picked up.
    if (!m_Agent) m_Agent = GetComponent<NavMeshAgent>();
    return m_Agent.get();
}

void RandomlyMove::FixedUpdate() {
    NavMeshAgent* agent = Agent();
    if (!agent) {
        if (!warned_) {
            warned_ = true;
            Diag::Warning(transform()->Path() + ": RandomlyMove needs a NavMeshAgent; the character stays put");
        }
        return;
    }
    // A path still being planned counts as one, so a fresh destination is not drawn over it.
    if (agent->hasPath() || agent->pathPending() || !agent->isOnNavMesh()) return;
    const Vector3 draw = Random::insideUnitSphere() * kWanderRadius + transform()->position();
    NavMeshHit hit;
    // The sample may lie up to 50 m from a draw that is itself up to 50 m away, so a destination
    // can be as far as 100 m off. If no mesh is in reach, the next step draws again.
    if (NavMesh::SamplePosition(draw, hit, kWanderRadius, kAreaMask)) agent->SetDestination(hit.position);
}
