#pragma once
// An indoor area: entering swaps the level's outdoor sound bed for the indoor one, leaving
// swaps it back. It has no state of its own: the last entry or exit decides.
#include "engine/scene/SceneModule.h"

class CommonActions;

class IndoorManager : public engine::Component {
public:
    engine::Ref<CommonActions> cmnActions;  // the objective controller; start: the first one found

    static inline int indoorControler = 1;  // start: 1

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
