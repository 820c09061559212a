#pragma once
// Phase 6 of the frame: every enabled Animator advances (state machines, sampling, blending,
// events), then every clip player, then the root-motion pass and the inverse-kinematics pass run
// over the Animators in scene order. Animators in AnimatePhysics mode do the same in each
// physics step, before the simulation (this system's physics hook runs ahead of physics').
//
// Far from the viewer (the camera the render module names), a character's skeleton is posed
// only every farInterval-th frame, each character on its own beat so the work spreads over the
// frames; its state machine, events, property curves and root motion still run every frame, so
// its logic keeps time and only its bones (and what hangs on them) wait. The beat follows the
// frame count and the order the Animators were made in, so a run repeats.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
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

    float farDistance = 30.0f;  // m from the viewer past which skeletons are posed less often
    int farInterval = 3;        // frames between two poses of a far skeleton (1 = every frame)
    // Where the viewer stands, asked once a frame; false when there is none (everything is posed
    // every frame). The render module installs the main camera.
    void SetViewer(std::function<bool(Vector3&)> viewer) { viewer_ = std::move(viewer); }
    // Skeletons posed and left as they were in the last frame pass (for tests and benches).
    int posedLastFrame() const { return posed_; }
    int heldLastFrame() const { return held_; }

private:
    void RunAnimators(float dt, bool physicsStep);

    std::vector<Animator*> animators_;  // by scene order
    std::vector<Animation*> players_;
    std::vector<Ref<Animator>> animatorSnapshot_;  // reused every pass: handlers may change the lists
    std::vector<Ref<Animation>> playerSnapshot_;
    std::function<bool(Vector3&)> viewer_;
    int posed_ = 0, held_ = 0;
};

}  // namespace engine
