#pragma once
// The clip player for simple objects, enemies and UI: named clips played, stopped and
// cross-faded, each with its own speed (negative plays backward), time and weight. It advances in
// the animation phase of the frame, writes the curves of its playing clips into the object and
// the objects below it, and fires their events on the object's components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationBindings.h"
#include "engine/animation/AnimationState.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class Animation : public Component {
public:
    AssetRef<AnimationClip> clip;                // the default clip (Play() without a name)
    std::vector<AssetRef<AnimationClip>> clips;  // every clip by its name
    bool playAutomatically = true;               // play the default clip when the object starts

    static constexpr float kDefaultFade = 0.3f;  // s

    // Plays the named clip from its start (unless it is already playing) and stops the others.
    bool Play();
    bool Play(std::string_view clipName);
    void Stop();
    void Stop(std::string_view clipName);
    // Fades the named clip in and the others out over fadeLength seconds.
    void CrossFade(std::string_view clipName, float fadeLength = kDefaultFade);
    bool IsPlaying(std::string_view clipName);
    bool isPlaying();
    // The state of a clip; an unknown name gives a diagnostic and a detached scratch state.
    AnimationState& operator[](std::string_view clipName);
    AnimationClip* GetClip(std::string_view clipName);
    int GetClipCount();
    // Adds (or replaces) a clip in code under its own name or the one given.
    void AddClip(std::shared_ptr<AnimationClip> newClip, std::string_view clipName = {});
    // Rewinds a clip to its start (or end when it runs backward).
    void Rewind(std::string_view clipName);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine: one advance of dt seconds (the animation system calls it).
    void Advance(float dt);

private:
    bool EnsureBound();
    AnimationState* Find(std::string_view clipName, const char* op);
    void StartState(AnimationState& s);
    void StopState(AnimationState& s);
    std::string Label() const;

    struct PendingEvent {
        const AnimationEvent* event;
    };
    bool bound_ = false;
    std::vector<std::shared_ptr<AnimationClip>> owned_;  // every clip, the states point into these
    std::vector<AnimationState> states_;
    AnimationBindings bindings_;
    AnimationPose sum_;
    AnimationPose pose_;
    std::vector<Transform*> live_;  // the bound transforms, as last looked up
    uint64_t liveEpoch_ = ~uint64_t{0};  // hierarchy epoch of that lookup
    struct Contribution {
        const AnimationClip* clip;
        int clipIndex;
        float time;    // s, local
        float weight;  // > 0
    };
    std::vector<Contribution> contributions_;
    std::vector<PendingEvent> pendingEvents_;
    AnimationState scratch_;
    std::vector<std::string> warned_;
};

}  // namespace engine
