#pragma once
// The capture cut-scene: the first captured character shown, the player creature's "Action" at
// half speed, and a camera that keeps easing its gaze onto the look point of a pivot turning 5
// degrees every frame (per frame, not per second, as the cut-scene was timed).
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/scene/SceneModule.h"

class SH_Grabbing : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    engine::Ref<engine::Transform> cam;          // the cut-scene camera
    engine::Ref<engine::Transform> lookAtHeadu;  // turning pivot; its first child is the look point
    std::vector<engine::Ref<engine::GameObject>> playersCaught;  // entry 0 is shown at start
    engine::Ref<engine::Animation> vorhumSahb;   // the player creature; clip "Action"

    static constexpr float kPivotTurn = 5.f;     // deg per frame about the pivot's own up axis
    static constexpr float kActionSpeed = 0.5f;

    void Start() override;
    void Update() override;

private:
    bool warned_ = false;
};
