#pragma once
// An activity point: a trigger volume the player (on foot or in their vehicle) reaches. Each
// entry fires the scene's handlers and counts toward clearing the level; once enough points and
// kills are in, the level is cleared.
#include "engine/scene/SceneModule.h"
#include "engine/scene/SceneEvent.h"

class OnReachActivity : public engine::Component {
public:
    // Scene data.
    engine::SceneEvent activity;  // handlers run on every entry

    void OnTriggerEnter(engine::Collider* other) override;
};
