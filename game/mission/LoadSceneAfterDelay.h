#pragma once
// Goes on to another scene of the build list after a short while: the stand-in front panel and
// main menu use it so that a run from build index 0 reaches the level.
#include "engine/scene/SceneModule.h"

class LoadSceneAfterDelay : public engine::Component {
public:
    // Scene data.
    int BuildIndex = 0;   // the scene to load
    float Delay = 0.5f;   // s of game time before the load

    void Start() override;
    void LoadNow();
};
