#pragma once
// Turns its object about the vertical axis at a steady rate: the menu's display models on
// their pedestals. Real time, so a paused or slowed game still turns them.
#include "engine/scene/SceneModule.h"

class PedestalTurn : public engine::Component {
public:
    // Scene data.
    float DegreesPerSecond = 30.f;  // deg/s; negative turns the other way

    void Update() override;
};
