#pragma once
// Level-wide keys and the reload after death: Escape quits, P reloads, and a dead player's level
// reloads after a delay.
#include "engine/scene/SceneModule.h"

class ThirdPersonController;

class SceneController : public engine::Component {
public:
    engine::Ref<ThirdPersonController> pl;  // start: the first player in the scene
    bool ResetLevelWhenPlayerDie = false;
    float SecondsToReset = 4.f;             // s from the death to the reload
    bool ExitGameWhenPressEsc = false;
    bool ResetLevelWhenPressP = false;

    void Start() override;
    void Update() override;
    void ResetLevel();
};
