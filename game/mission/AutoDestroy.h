#pragma once
// Removes its object a fixed time after it starts.
#include "engine/scene/SceneModule.h"

class AutoDestroy : public engine::Component {
public:
    float SecondsToDestroy = 0.f;  // s after start

    void Start() override;
};
