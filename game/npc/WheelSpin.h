#pragma once
// Turns a wheel model a fixed number of degrees every frame (not every second: the wheels of a
// traffic vehicle spin faster at higher frame rates, as they always have).
#include "engine/scene/SceneModule.h"

class WheelSpin : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    float rotSpeed = 0.f;  // deg per frame about the own x axis; VehicleDetection writes 0 and -6
    float yy = 0.f;        // deg per frame about the own y axis
    float zz = 0.f;        // deg per frame about the own z axis

    void Update() override;
};
