/*
 * Keeps the enabled Animators and clip players in order and runs them once per frame, and
 * Animators in physics mode once per physics step. A pass copies the matching Animators into a
 * snapshot, evaluates them all, advances the clip players (frame pass only), then runs root motion
 * and finally inverse kinematics. Each stage finishes for every Animator before the next begins.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Time.h"

namespace engine {

namespace {
// Sorts by creation sequence and ignores a pointer already listed, so adding twice cannot make a
// component run twice per pass.
template <class T>
void insertInOrder(std::vector<T*>& list, T* c) {
    if (std::find(list.begin(), list.end(), c) != list.end()) return;
    auto at = std::upper_bound(list.begin(), list.end(), c,
                               [](const T* a, const T* b) { return a->life().sequence < b->life().sequence; });
    list.insert(at, c);
}

// The system joins the frame as soon as the module is linked: it owns no device, and tests
// and tools get animation without installing modules.
const bool g_added = [] {
    FrameLoop::AddSystem(&AnimationSystem::Get());
    return true;
}();
}  // namespace

// Built on first call, so the initializer above can register it during static initialization.
AnimationSystem& AnimationSystem::Get() {
    static AnimationSystem system;
    return system;
}

void AnimationSystem::Add(Animator* a) { insertInOrder(animators_, a); }
void AnimationSystem::Remove(Animator* a) { std::erase(animators_, a); }
void AnimationSystem::Add(Animation* a) { insertInOrder(players_, a); }
void AnimationSystem::Remove(Animation* a) { std::erase(players_, a); }

void AnimationSystem::RunAnimators(float dt, bool physicsStep) {
    animatorSnapshot_.clear();
    for (Animator* a : animators_)
        if ((a->updateMode == AnimatorUpdateMode::AnimatePhysics) == physicsStep) animatorSnapshot_.emplace_back(a);
    auto live = [](const Ref<Animator>& r) -> Animator* {
        Animator* a = r.get();
        return a && a->isActiveAndEnabled() ? a : nullptr;
    };
    // Physics-step Animators move bodies the simulation reads: they are always posed.
    Vector3 eye;
    // farInterval > 1 also keeps the modulo below from dividing by zero; eye is read only when the
    // viewer filled it in.
    const bool thinning = !physicsStep && farInterval > 1 && viewer_ && viewer_(eye);
    const float farSqr = farDistance * farDistance;
    const uint64_t frame = Time::frameCount();
    if (!physicsStep) posed_ = held_ = 0;
    for (auto& r : animatorSnapshot_)
        if (Animator* a = live(r)) {
            bool pose = true;
            // With farInterval 3 and sequence 7, frame 5 gives 12 % 3 = 0 and poses; frames 6 and
            // 7 give 1 and 2 and hold; frame 8 poses again.
            if (thinning && (a->transform()->position() - eye).sqrMagnitude() > farSqr)
                pose = (frame + a->life().sequence) % static_cast<uint64_t>(farInterval) == 0;
            // A skeleton not posed since binding counts as posed even off its beat.
            if (!physicsStep) ++((pose || !a->hasPosed()) ? posed_ : held_);
            a->EvaluatePass(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : dt, pose);
        }
    if (!physicsStep) {
        playerSnapshot_.clear();
        for (Animation* p : players_) playerSnapshot_.emplace_back(p);
        for (auto& r : playerSnapshot_)
            if (Animation* p = r.get(); p && p->isActiveAndEnabled()) p->Advance(dt);
    }
    // Liveness is tested again in each stage, since a handler in an earlier one may have disabled
    // or destroyed an Animator.
    for (auto& r : animatorSnapshot_)
        if (Animator* a = live(r)) a->RootMotionPass();
    for (auto& r : animatorSnapshot_)
        if (Animator* a = live(r)) a->IKPass();
}

void AnimationSystem::Animate(float dt) { RunAnimators(dt, false); }

void AnimationSystem::PhysicsStep(float dt) { RunAnimators(dt, true); }

}  // namespace engine
