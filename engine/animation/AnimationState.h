#pragma once
// One clip of an Animation (the clip player): its speed, time and weight while it plays.
// Reached by name with animation["Walk"]; a negative speed plays the clip backward.
#include <string>

#include "engine/animation/AnimationClip.h"

namespace engine {

class AnimationState {
public:
    std::string name;
    float speed = 1.0f;   // playback rate; negative plays backward
    float time = 0.0f;    // s since the start of the clip (grows past length while a loop plays)
    float weight = 0.0f;  // 0..1 share of the blend
    bool enabled = false; // playing
    WrapMode wrapMode = WrapMode::Once;

    float length() const { return clip_ ? clip_->length : 0.0f; }
    float normalizedTime() const { return clip_ && clip_->length > 0.0f ? time / clip_->length : 0.0f; }
    void SetNormalizedTime(float t) { time = t * length(); }

    const AnimationClip* clip() const { return clip_; }

private:
    friend class Animation;
    const AnimationClip* clip_ = nullptr;
    int clipIndex_ = -1;
    float targetWeight_ = 0.0f;
    float fadeRate_ = 0.0f;  // weight per s toward targetWeight_; 0 = jump
    bool fresh_ = true;      // started since the last advance: events at its start time fire
};

}  // namespace engine
