#pragma once
// Switches its object off a fixed time after it starts; Disable may also be bound to a scene
// event.
#include "engine/scene/SceneModule.h"

class AutoDisable : public engine::Component {
public:
    float SecondsToDisable = 0.f;  // s after start

    void Start() override;
    void Disable();
};
