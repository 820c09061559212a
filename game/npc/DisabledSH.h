#pragma once
// The stunned main attacker: it writhes in "Hurts", forward for the clip's 4.033 s, backward for
// as long, then lies still 1.57 s, for as long as it exists. The hurt camera looks at
// brugHurtCamLookPoint (InteractiveData turns it).
#include "engine/animation/Animation.h"
#include "engine/scene/SceneModule.h"

class DisabledSH : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    engine::Ref<engine::Transform> brugHurtCamLookPoint;  // where the hurt camera looks

    static constexpr float kPause = 1.57f;     // s between two writhes
    static constexpr float kHurtLength = 4.033f;  // s, one way through "Hurts"

    void Start() override;
    engine::Routine HurtLoop();

    engine::Animation* anim() const { return dAnim.get(); }

private:
    engine::Ref<engine::Animation> dAnim;  // the object's own
};
