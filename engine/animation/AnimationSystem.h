#pragma once
// Phase 6 of the frame: every enabled Animator advances (state machines, sampling, blending,
// events), then every clip player, then the root-motion pass and the inverse-kinematics pass run
// over the Animators in scene order. Animators in AnimatePhysics mode do the same in each
// physics step, before the simulation (this system's physics hook runs ahead of physics').
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/EngineSystem.h"

namespace engine {

class Animator;
class Animation;

class AnimationSystem final : public EngineSystem {
public:
    static AnimationSystem& Get();

    const char* SystemName() const override { return "animation"; }
    int Priority() const override { return -100; }
    void Animate(float dt) override;
    void PhysicsStep(float dt) override;

    // Components join while enabled.
    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);
    size_t animatorCount() const { return animators_.size(); }

private:
    void RunAnimators(float dt, bool physicsStep);

    std::vector<Animator*> animators_;  // by scene order
    std::vector<Animation*> players_;
    std::vector<Ref<Animator>> animatorSnapshot_;  // reused every pass: handlers may change the lists
    std::vector<Ref<Animation>> playerSnapshot_;
};

}  // namespace engine
