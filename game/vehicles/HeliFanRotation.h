#pragma once
// Spins a rotor about its own z axis, a fixed step per rendered frame.
#include "engine/scene/SceneModule.h"

class HeliFanRotation : public engine::Component {
public:
    void Update() override;
};
