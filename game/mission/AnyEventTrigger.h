#pragma once
// The attacker area: the first time the player walks in, the attackers' story counter is set and
// the area removes itself.
#include "engine/scene/SceneModule.h"

class AnyEventTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider* other) override;
};
