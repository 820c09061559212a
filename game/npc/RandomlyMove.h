#pragma once
// Endless random walks on the navigation mesh: whenever the agent has no path, a new
// destination is drawn within 50 m of the character, on the walkable area (area mask 1). The
// enemy brain switches it on while its character strolls and off while it idles, runs or fights;
// enabling it again carries on with the path the agent still has.
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/SceneModule.h"

class RandomlyMove : public engine::Component {
public:
    static constexpr float kWanderRadius = 50.f;  // m
    static constexpr int kAreaMask = 1;

    // The object's navigation agent, fetched when first asked.
    engine::NavMeshAgent* Agent();

    void FixedUpdate() override;

private:
    engine::Ref<engine::NavMeshAgent> m_Agent;
    bool warned_ = false;
};
