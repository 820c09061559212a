/*
 * Plays named clips on one object by keeping a state for each (time, speed, weight, target weight)
 * and turning the running states into one pose per pass. Play, CrossFade, Stop and Rewind only
 * change these states; Advance later moves them on, samples their clips through bindings_, writes
 * the result and then fires the events passed on the way. States and bindings are built on first
 * use by EnsureBound, and AddClip clears bound_ to have them built anew. The states hold raw
 * pointers to clips that owned_ keeps alive, which is why Advance does nothing while bound_ is
 * false.
 */
#include "engine/animation/Animation.h"

#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

BRAWLER_COMPONENT_NAMED(engine::Animation, engine::Component, "Animation") {
    r.Field("clip", &engine::Animation::clip);
    r.Field("clips", &engine::Animation::clips);
    r.Field("playAutomatically", &engine::Animation::playAutomatically);
}

namespace engine {

std::string Animation::Label() const {
    return "Animation on '" + (gameObject() ? gameObject()->transform()->Path() : std::string("?")) + "'";
}

// Starts from owned_, so clips added in code that neither clip nor clips lists are kept. Fails
// only when there is no object to bind to.
bool Animation::EnsureBound() {
    if (bound_) return true;
    if (!gameObject()) return false;
    // The default clip and the list, each clip once, by name (a later clip of the same name wins).
    std::vector<std::shared_ptr<AnimationClip>> all = owned_;
    auto add = [&](const std::shared_ptr<AnimationClip>& c) {
        if (!c) return;
        for (auto& o : all)
            if (o == c) return;
        for (auto& o : all)
            if (o->name == c->name) {
                o = c;
                return;
            }
        all.push_back(c);
    };
    add(clip.asset);
    for (auto& c : clips) add(c.asset);
    owned_ = std::move(all);

    // States carry over by name, so a rebuild in mid-play goes on at the same time and fade.
    // wrapMode is read from the clip again.
    std::vector<AnimationState> old = std::move(states_);
    states_.clear();
    std::vector<const AnimationClip*> raw;
    for (size_t i = 0; i < owned_.size(); ++i) {
        AnimationState s;
        s.name = owned_[i]->name;
        s.clip_ = owned_[i].get();
        s.clipIndex_ = static_cast<int>(i);
        s.wrapMode = owned_[i]->wrapMode;
        for (auto& o : old)
            if (o.name == s.name) {
                s.speed = o.speed, s.time = o.time, s.weight = o.weight, s.enabled = o.enabled;
                s.targetWeight_ = o.targetWeight_, s.fadeRate_ = o.fadeRate_, s.fresh_ = o.fresh_;
            }
        states_.push_back(std::move(s));
        // Same order as owned_, so clipIndex_ also selects the clip's map in bindings_.
        raw.push_back(owned_[i].get());
    }
    bindings_.Build(gameObject(), raw, Label());
    // Makes the next Advance look the transforms up again, since the slots have just been rebuilt.
    liveEpoch_ = ~uint64_t{0};
    sum_.Resize(bindings_.transforms.size(), bindings_.properties.size());
    pose_.Resize(bindings_.transforms.size(), bindings_.properties.size());
    pendingEvents_.reserve(16);
    contributions_.reserve(states_.size());
    bound_ = true;
    return true;
}

// Warns once for each unknown name, whichever call asks first. The pointer leads into states_, so
// it is good only until the next rebuild.
AnimationState* Animation::Find(std::string_view clipName, const char* op) {
    if (!EnsureBound()) return nullptr;
    for (auto& s : states_)
        if (s.name == clipName) return &s;
    std::string key(clipName);
    for (auto& w : warned_)
        if (w == key) return nullptr;
    warned_.push_back(key);
    Diag::Warning(Label() + ": " + op + ": no clip named '" + key + "'");
    return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> newClip, std::string_view clipName) {
    if (!newClip) {
        Diag::Error(Label() + ": AddClip: no clip given");
        return;
    }
    if (!clipName.empty() && clipName != newClip->name) {
        // The rename is done on a copy, because the clip is shared and other holders may know it
        // by its own name.
        auto renamed = std::make_shared<AnimationClip>(*newClip);
        renamed->name = std::string(clipName);
        renamed->Finish();
        newClip = std::move(renamed);
    }
    bool replaced = false;
    for (auto& o : owned_)
        if (o->name == newClip->name) o = newClip, replaced = true;
    if (!replaced) owned_.push_back(std::move(newClip));
    bound_ = false;
}

// Only a stopped state is put at its starting point, which is the clip's end when the speed is
// negative. The weight is left to the caller.
void Animation::StartState(AnimationState& s) {
    if (!s.enabled) {
        s.time = s.speed < 0.0f ? s.length() : 0.0f;
        s.fresh_ = true;
    }
    s.enabled = true;
}

void Animation::StopState(AnimationState& s) {
    s.enabled = false;
    s.weight = 0.0f;
    s.targetWeight_ = 0.0f;
    s.fadeRate_ = 0.0f;
    s.time = 0.0f;
}

bool Animation::Play() {
    if (!EnsureBound()) return false;
    if (!clip.asset) {
        Diag::Warning(Label() + ": Play: no default clip");
        return false;
    }
    return Play(clip.asset->name);
}

bool Animation::Play(std::string_view clipName) {
    AnimationState* s = Find(clipName, "Play");
    if (!s) return false;
    // The others are cut at once, which leaves the next Advance a single contribution at weight 1,
    // the case WriteSingle handles.
    for (auto& o : states_)
        if (&o != s) StopState(o);
    StartState(*s);
    s->weight = s->targetWeight_ = 1.0f;
    s->fadeRate_ = 0.0f;
    return true;
}

void Animation::Stop() {
    if (!EnsureBound()) return;
    for (auto& s : states_) StopState(s);
}

void Animation::Stop(std::string_view clipName) {
    if (AnimationState* s = Find(clipName, "Stop")) StopState(*s);
}

// The fade is a fixed rate of weight per second: over 0.5 s the rate is 2, so a step of 0.02 s
// moves a weight by 0.04 and a full fade takes 25 steps. A clip already at weight 0.5 is gone in
// half the time. Advance stops each outgoing state once its weight reaches 0.
void Animation::CrossFade(std::string_view clipName, float fadeLength) {
    AnimationState* s = Find(clipName, "CrossFade");
    if (!s) return;
    if (!std::isfinite(fadeLength) || fadeLength <= 0.0f) {
        Play(clipName);
        return;
    }
    const float rate = 1.0f / fadeLength;
    for (auto& o : states_) {
        if (&o == s || !o.enabled) continue;
        o.targetWeight_ = 0.0f;
        o.fadeRate_ = rate;
    }
    if (!s->enabled) s->weight = 0.0f;
    StartState(*s);
    s->targetWeight_ = 1.0f;
    s->fadeRate_ = rate;
}

// Unlike Find, this gives no warning for an unknown name. A clip that is fading out still counts
// as playing.
bool Animation::IsPlaying(std::string_view clipName) {
    if (!EnsureBound()) return false;
    for (auto& s : states_)
        if (s.name == clipName) return s.enabled;
    return false;
}

bool Animation::isPlaying() {
    if (!EnsureBound()) return false;
    for (auto& s : states_)
        if (s.enabled) return true;
    return false;
}

// The scratch state is reset on each miss, so values set on it are lost and play nothing. A
// reference to a real state ends with the next rebuild after AddClip.
AnimationState& Animation::operator[](std::string_view clipName) {
    if (AnimationState* s = Find(clipName, "state lookup")) return *s;
    scratch_ = AnimationState{};
    scratch_.name = std::string(clipName);
    return scratch_;
}

AnimationClip* Animation::GetClip(std::string_view clipName) {
    if (!EnsureBound()) return nullptr;
    for (auto& s : states_)
        if (s.name == clipName) return owned_[s.clipIndex_].get();
    return nullptr;
}

int Animation::GetClipCount() { return EnsureBound() ? static_cast<int>(states_.size()) : 0; }

void Animation::Rewind(std::string_view clipName) {
    if (AnimationState* s = Find(clipName, "Rewind")) {
        s->time = s->speed < 0.0f ? s->length() : 0.0f;
        s->fresh_ = true;
    }
}

void Animation::Start() {
    // A scene that lists clips and asks for automatic play but names no default clip gets
    // nothing played at all; say so, because the object then simply sits still.
    if (playAutomatically && !clip.asset && !clips.empty() && !isPlaying())
        Diag::Warning(Label() + ": playAutomatically is set but 'clip' names no default clip, so nothing plays at start "
                                "(set 'clip' to one of 'clips', or playAutomatically to false)");
    if (playAutomatically && clip.asset && !isPlaying()) Play();
}

void Animation::OnEnable() { AnimationSystem::Get().Add(this); }
void Animation::OnDisable() { AnimationSystem::Get().Remove(this); }
void Animation::OnDestroy() { AnimationSystem::Get().Remove(this); }

void Animation::Advance(float dt) {
    if (!bound_ || states_.empty()) return;
    // A bad dt moves no time on, but the present pose is still written.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    bool any = false;
    // The clips that add to this pass: sampled once every state has moved on.
    contributions_.clear();
    pendingEvents_.clear();
    for (auto& s : states_) {
        if (!s.enabled) continue;
        const AnimationClip& c = *s.clip_;
        if (!std::isfinite(s.speed)) s.speed = 0.0f;
        const double from = s.time;
        double to = from + static_cast<double>(s.speed) * dt;
        bool ended = false;
        // A looping state's time runs on unwrapped and is wrapped only for sampling. The other
        // modes stop at the ends: with length 1, time 0.99 and a step of 0.02, 1.01 becomes 1.
        // Once then ends the state; any other non-loop mode stays enabled and holds that pose.
        if (s.wrapMode != WrapMode::Loop) {
            if (to >= c.length && s.speed > 0.0f) to = c.length, ended = s.wrapMode == WrapMode::Once;
            if (to <= 0.0 && s.speed < 0.0f) to = 0.0, ended = s.wrapMode == WrapMode::Once;
        }
        s.time = static_cast<float>(to);
        c.ForEachEvent(from, to, s.fresh_, [this](const AnimationEvent& e) { pendingEvents_.push_back({&e}); });
        s.fresh_ = false;
        if (s.fadeRate_ > 0.0f) s.weight = Mathf::MoveTowards(s.weight, s.targetWeight_, s.fadeRate_ * dt);
        else s.weight = s.targetWeight_;
        // The last pose of a clip that ends, or fades out, is written before it stops.
        const float local = s.wrapMode == WrapMode::Loop ? c.WrapTime(s.time) : Mathf::Clamp(s.time, 0.0f, c.length);
        float w = s.weight;
        // Even a tiny weight writes the last pose in full when the clip plays by itself, because
        // the sums are divided by the total weight. Beside other clips it hardly counts.
        if (ended && w <= 0.0f) w = 1e-3f;
        if (w > 0.0f) contributions_.push_back({&c, s.clipIndex_, local, w});
        any = true;
        // The contribution already has its own copy of time and weight, so clearing the state does
        // not lose the last pose.
        if (ended || (s.targetWeight_ <= 0.0f && s.weight <= 0.0f)) StopState(s);
    }
    if (!any) return;
    // Bound transforms die only with their objects, and every object's end moves the hierarchy
    // on: while it stands still the transforms looked up last time are all still there.
    if (liveEpoch_ != GameObject::hierarchyEpoch() || live_.size() != bindings_.transforms.size()) {
        bindings_.LiveTargets(live_);
        liveEpoch_ = GameObject::hierarchyEpoch();
    }
    // Most of the time one clip plays at full weight: it is written straight from its keys.
    // A cross-fade, or a clip that keys a path twice, goes through the weighted sums.
    const bool alone = contributions_.size() == 1 && contributions_[0].weight == 1.0f &&
                       bindings_.WriteSingle(*contributions_[0].clip, contributions_[0].clipIndex,
                                             contributions_[0].time, live_);
    // WriteSingle returns false before it has written anything, so the sums start from an
    // untouched object.
    if (!alone) {
        sum_.Clear();
        for (const Contribution& k : contributions_) bindings_.Accumulate(*k.clip, k.clipIndex, k.time, k.weight, false, sum_);
        bindings_.ResolveOverCurrent(sum_, live_, pose_);
        bindings_.Write(pose_, live_);
    }

    if (pendingEvents_.empty()) return;
    // A handler may add clips, destroy this component or its object, or cause new events to be
    // gathered. The copy of owned_ keeps the clips behind the event pointers alive, the local list
    // cannot change during the loop, and the two Refs are checked before each message.
    std::vector<std::shared_ptr<AnimationClip>> keep = owned_;
    std::vector<PendingEvent> firing;
    firing.swap(pendingEvents_);
    Ref<Animation> self(this);
    Ref<GameObject> target(gameObject());
    for (const PendingEvent& p : firing) {
        if (!self || !target) return;
        SendMessage(target.get(), p.event->functionName, p.event->argument);
    }
    if (!self) return;
    firing.clear();
    // Hands the emptied buffer back with its capacity, so the next pass need not allocate.
    if (pendingEvents_.empty()) pendingEvents_.swap(firing);
}

}  // namespace engine
