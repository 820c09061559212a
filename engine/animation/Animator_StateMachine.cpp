// Animator: one pass of the state machine. Times advance, transitions are taken, layers are
// sampled and blended into the bone transforms, then the clip events of the pass fire.
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"

namespace engine {

using Ctrl = AnimatorController;

namespace {
// Seconds; the floor under a state's length, so that the rate in AdvanceState stays finite for a
// clip of no length.
constexpr float kMinLength = 1e-4f;
// How strongly a difference of direction counts against one of magnitude in the directional
// blend (radians against fractions of the mean magnitude).
constexpr float kDirectionalAngleScale = 2.0f;

// Radians from a to b, positive counter-clockwise: (1,0) to (0,1) gives +pi/2. atan2 of cross and
// dot needs no unit vectors.
float signedAngle2D(const Vector2& a, const Vector2& b) {
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

// A blend state is judged by its first child alone. An empty state, with no clip or no children,
// counts as not looping.
bool clipLoops(const Ctrl& c, const Ctrl::State& st) {
    if (st.motion == Ctrl::MotionKind::Clip) return st.clip >= 0 && c.clips[st.clip]->isLooping();
    return !st.children.empty() && c.clips[st.children[0].clip]->isLooping();
}
}  // namespace

// Fills w with one weight per child; w must already hold at least n entries. A single-clip state
// leaves w untouched, since its callers do not read it.
void Animator::ComputeWeights(const Ctrl::State& st, std::vector<float>& w) const {
    const size_t n = st.children.size();
    if (st.motion == Ctrl::MotionKind::Clip || n == 0) return;
    for (size_t i = 0; i < n; ++i) w[i] = 0.0f;
    if (st.motion == Ctrl::MotionKind::Blend1D) {
        // Outside the thresholds the end child takes everything. The search relies on ascending
        // thresholds.
        float x = params_[st.parameterX].f;
        if (x <= st.children[0].threshold) {
            w[0] = 1.0f;
        } else if (x >= st.children[n - 1].threshold) {
            w[n - 1] = 1.0f;
        } else {
            for (size_t i = 0; i + 1 < n; ++i) {
                float a = st.children[i].threshold, b = st.children[i + 1].threshold;
                // With thresholds 0, 2 and 6, x = 3 falls in the second span: t = 0.25, giving
                // weights 0, 0.75, 0.25. Two equal thresholds make a span no x can satisfy, which
                // also keeps b - a from being zero in the division.
                if (x >= a && x < b) {
                    float t = (x - a) / (b - a);
                    w[i] = 1.0f - t;
                    w[i + 1] = t;
                    break;
                }
            }
        }
        return;
    }
    // Gradient band interpolation: each child's influence falls off linearly toward each other
    // child; the directional form measures in (magnitude, angle) so that blends between
    // directions keep their speed.
    const Vector2 p(params_[st.parameterX].f, params_[st.parameterY].f);
    const bool directional = st.motion == Ctrl::MotionKind::Blend2DFreeformDirectional;
    const float m = p.magnitude();
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 pi = st.children[i].position;
        // Influence is 1 at the child's own position, and its strongest rival decides how far it
        // drops. For children at (0,0) and (2,0) with p = (0.5,0), the first gets 1 - 1/4 = 0.75
        // and the second 1 - 3/4 = 0.25.
        float h = 1.0f;
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vector2 pj = st.children[j].position;
            Vector2 vij, vip;
            if (directional) {
                float mi = pi.magnitude(), mj = pj.magnitude();
                float avg = 0.5f * (mi + mj);
                // Two children at the centre have neither a magnitude nor an angle to tell them
                // apart, and avg is about to be a divisor.
                if (avg < 1e-6f) continue;
                float aij = 0.0f, aip = 0.0f;
                if (mi > 1e-6f && mj > 1e-6f) {
                    aij = signedAngle2D(pi, pj);
                    aip = m > 1e-6f ? signedAngle2D(pi, p) : 0.0f;
                } else if (mi > 1e-6f) {
                    // Against the centre child only the magnitude counts, along p's own direction.
                    aij = aip = m > 1e-6f ? signedAngle2D(pi, p) : 0.0f;
                }
                // Magnitudes are taken relative to the pair's mean: 1 against 3 differs by 2 / 2 =
                // 1, while a quarter turn counts as 1.57 * 2 = 3.14. When child i is the centre
                // both angles are still 0, so only magnitude matters.
                vij = {(mj - mi) / avg, aij * kDirectionalAngleScale};
                vip = {(m - mi) / avg, aip * kDirectionalAngleScale};
            } else {
                vij = pj - pi;
                vip = p - pi;
            }
            float len2 = vij.x * vij.x + vij.y * vij.y;
            // Children at the same spot do not limit each other; they end up sharing the weight
            // after the division by total.
            if (len2 < 1e-12f) continue;
            h = Mathf::Min(h, 1.0f - (vip.x * vij.x + vip.y * vij.y) / len2);
        }
        w[i] = Mathf::Max(0.0f, h);
        total += w[i];
    }
    if (total > 1e-6f) {
        for (size_t i = 0; i < n; ++i) w[i] /= total;
    } else {
        // No child has any influence left, so the nearest one plays alone; on a tie the lower
        // index wins.
        size_t best = 0;
        float bestD = Mathf::Infinity;
        for (size_t i = 0; i < n; ++i) {
            float d = (st.children[i].position - p).sqrMagnitude();
            if (d < bestD) bestD = d, best = i;
        }
        w[best] = 1.0f;
    }
}

// Seconds for one pass. A blend averages its children's lengths by weight, so clips of 1 s and 2 s
// at half weight each give 1.5 s and stay in phase on one normalized time. A timeScale of 2 halves
// a child's share; zero or less counts as 1.
float Animator::StateLength(const Ctrl::State& st, const std::vector<float>& w) const {
    if (st.motion == Ctrl::MotionKind::Clip) return st.clip >= 0 ? ctrl_->clips[st.clip]->length : 1.0f;
    float len = 0.0f;
    for (size_t i = 0; i < st.children.size(); ++i) {
        float scale = st.children[i].timeScale > 0.0f ? st.children[i].timeScale : 1.0f;
        len += w[i] * ctrl_->clips[st.children[i].clip]->length / scale;
    }
    return Mathf::Max(len, kMinLength);
}

// Moves one state on by dt seconds. The order matters: weights decide the length, the length
// decides the rate, and CollectEvents needs prevTime, time and fresh as they stand before fresh is
// cleared.
void Animator::AdvanceState(int layer, StateRun& run, std::vector<float>& weights, float dt) {
    if (run.state < 0) return;
    const Ctrl::State& st = ctrl_->layers[layer].states[run.state];
    ComputeWeights(st, weights);
    run.length = Mathf::Max(StateLength(st, weights), kMinLength);
    float mult = st.speedParameter >= 0 ? params_[st.speedParameter].f : 1.0f;
    // Passes per second: speed 1 with multiplier 2 on a 0.5 s state gives 4, so a dt of 0.25 adds
    // one whole pass. A blend that changes length alters the rate but not the phase reached.
    run.rate = st.speed * mult / run.length;
    run.prevTime = run.time;
    run.time += static_cast<double>(run.rate) * dt;
    CollectEvents(layer, run, weights);
    run.fresh = false;
}

// All conditions must hold; an empty list holds too, which leaves the decision to the exit time.
bool Animator::ConditionsHold(const Ctrl::Transition& t) const {
    for (const auto& c : t.conditions) {
        const Param& p = params_[c.parameter];
        const bool isInt = ctrl_->parameters[c.parameter].type == Ctrl::ParameterType::Int;
        const float v = isInt ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case Ctrl::ConditionMode::If: ok = p.b; break;
            case Ctrl::ConditionMode::IfNot: ok = !p.b; break;
            case Ctrl::ConditionMode::Greater: ok = v > c.threshold; break;
            case Ctrl::ConditionMode::Less: ok = v < c.threshold; break;
            // Integers compare with the threshold rounded to the nearest whole number, so 2.6
            // matches 3. Greater and Less use the threshold unrounded.
            case Ctrl::ConditionMode::Equals: ok = isInt ? p.i == static_cast<int>(std::lround(c.threshold)) : v == c.threshold; break;
            case Ctrl::ConditionMode::NotEqual: ok = isInt ? p.i != static_cast<int>(std::lround(c.threshold)) : v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// For a looping state with exit time 0.75, a step from 1.7 to 1.8 crosses the point (floor 0
// becomes 1) and the next step to 1.9 does not. A condition that turns true after the crossing
// therefore waits for the next loop.
bool Animator::ExitTimeReached(const Ctrl::Transition& t, const StateRun& run, bool loops) const {
    if (!t.hasExitTime || run.state < 0) return true;
    const double e = t.exitTime;
    // Below 1 on a looping state the exit point comes round once per loop; otherwise, once
    // reached, it stays reached.
    if (e < 1.0 && loops)
        return std::floor(run.time - e) > std::floor(run.prevTime - e) || (run.fresh && run.time == e);
    return run.time >= e;
}

// Clears only the triggers the taken transition tested. Parameters are shared by the layers, which
// run in index order, so a trigger spent by a lower layer is already off for the higher ones in
// the same pass.
void Animator::ConsumeTriggers(const Ctrl::Transition& t) {
    for (const auto& c : t.conditions)
        if (ctrl_->parameters[c.parameter].type == Ctrl::ParameterType::Trigger) params_[c.parameter].b = false;
}

// Starts at most one transition, and none while another is running. Any-state transitions come
// before the state's own, and within each list the first match wins. AdvanceState must have run
// first: the exit test and relative durations read the times and length it sets.
void Animator::UpdateTransitions(int layer) {
    LayerRun& run = layers_[layer];
    if (run.inTransition) return;
    const Ctrl::Layer& L = ctrl_->layers[layer];
    const Ctrl::Transition* chosen = nullptr;
    const bool loops = run.current.state >= 0 && clipLoops(*ctrl_, L.states[run.current.state]);
    for (const auto& t : L.anyStateTransitions) {
        if (!t.canTransitionToSelf && t.destination == run.current.state) continue;
        if (ConditionsHold(t) && ExitTimeReached(t, run.current, loops)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen && run.current.state >= 0) {
        for (const auto& t : L.states[run.current.state].transitions) {
            if (ConditionsHold(t) && ExitTimeReached(t, run.current, loops)) {
                chosen = &t;
                break;
            }
        }
    }
    if (!chosen) return;
    ConsumeTriggers(*chosen);
    // A relative duration is a fraction of the source state's pass: 0.25 of a 2 s state lasts 0.5
    // s.
    float seconds = chosen->fixedDuration ? chosen->duration : chosen->duration * run.current.length;
    BeginTransition(layer, chosen->destination, seconds, chosen->offset);
}

// Only queues events; FireEvents sends them once the pose is written. During a transition both
// states contribute.
void Animator::CollectEvents(int layer, const StateRun& run, const std::vector<float>& weights) {
    if (!fireEvents) return;
    if (layer > 0 && layers_[layer].weight <= 0.0f) return;
    const Ctrl::State& st = ctrl_->layers[layer].states[run.state];
    int clip = st.clip;
    if (st.motion != Ctrl::MotionKind::Clip) {
        // Only the heaviest child speaks, so blended walk cycles do not double their footfalls.
        float best = -1.0f;
        for (size_t i = 0; i < st.children.size(); ++i)
            if (weights[i] > best) best = weights[i], clip = st.children[i].clip;
    }
    if (clip < 0) return;
    const AnimationClip& c = *ctrl_->clips[clip];
    if (c.events.empty()) return;
    // Event times are in clip seconds and not wrapped: going from 0.9 to 1.1 in a 2 s clip covers
    // 1.8 to 2.2.
    c.ForEachEvent(run.prevTime * c.length, run.time * c.length, run.fresh,
                   [this](const AnimationEvent& e) { pendingEvents_.push_back({&e}); });
}

// Adds one state, scaled by weight, to its layer's sum. In a blend the factors multiply: a child
// at 0.5 in a state blended at 0.25 contributes 0.125.
void Animator::SampleState(int layer, const StateRun& run, const std::vector<float>& weights, float weight, bool baseLayer) {
    if (weight <= 0.0f || run.state < 0) return;
    const Ctrl::State& st = ctrl_->layers[layer].states[run.state];
    AnimationPose& sum = layers_[layer].sum;
    auto sample = [&](int ci, float w) {
        const AnimationClip& clip = *ctrl_->clips[ci];
        const double t = run.time * clip.length;
        bindings_.Accumulate(clip, ci, clip.WrapTime(t), w, true, sum, posing_);
        // Root motion comes from the base layer alone, as the movement between this pass's two
        // times, weighted like the pose.
        if (baseLayer && clip.rootMotionTrack() >= 0) {
            Vector3 dp;
            float dyaw;
            clip.RootMotionDelta(run.prevTime * clip.length, t, dp, dyaw);
            rootDeltaLocal_ += dp * w;
            rootDeltaYaw_ += dyaw * w;
        }
    };
    if (st.motion == Ctrl::MotionKind::Clip) {
        if (st.clip >= 0) sample(st.clip, weight);
        else sum.totalWeight += weight;  // an empty state holds the layer's pose below it
        return;
    }
    for (size_t i = 0; i < st.children.size(); ++i)
        if (weights[i] > 0.0f) sample(st.children[i].clip, weight * weights[i]);
}

void Animator::FireEvents() {
    if (pendingEvents_.empty()) return;
    // Handlers may change the controller or destroy this object: keep the clips alive, work
    // from a local buffer, and touch no member once this Animator is gone.
    std::shared_ptr<AnimatorController> keep = ctrl_;
    std::vector<PendingEvent> firing;
    firing.swap(pendingEvents_);
    Ref<Animator> self(this);
    Ref<GameObject> target(gameObject());
    for (const PendingEvent& p : firing) {
        // Tested before each message, since any handler may have destroyed either object.
        if (!self || !target) return;
        SendMessage(target.get(), p.event->functionName, p.event->argument);
    }
    if (!self) return;
    firing.clear();
    // Hands the emptied buffer back so its capacity is reused, unless a handler has queued new
    // events, which the swap would throw away.
    if (pendingEvents_.empty()) pendingEvents_.swap(firing);
}

// Without pose, times, transitions, root motion and events still advance; the first pass poses
// regardless.
void Animator::EvaluatePass(float dt, bool pose) {
    if (!EnsureBound()) return;
    posing_ = pose || !posed_;
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    // A negative or non-finite speed stops playback.
    dt *= std::isfinite(speed) ? Mathf::Max(0.0f, speed) : 0.0f;
    // Holds the time after scaling by speed; RootMotionPass divides the root displacement by it to
    // get the velocity.
    lastPassSeconds_ = dt;
    rootDeltaLocal_ = Vector3::zero();
    rootDeltaYaw_ = 0.0f;

    // Every layer advances before any is sampled. A layer whose transition ends here looks for its
    // next one only in the following pass.
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        const int layer = static_cast<int>(l);
        AdvanceState(layer, run.current, run.currentWeights, dt);
        if (run.inTransition) {
            AdvanceState(layer, run.next, run.nextWeights, dt);
            run.transitionTime += dt;
            if (run.transitionTime >= run.transitionDuration) {
                run.current = run.next;
                // The weights must move with the state they belong to, or the new current state
                // would be sampled with the old one's.
                std::swap(run.currentWeights, run.nextWeights);
                run.next = StateRun{};
                run.inTransition = false;
            }
        } else {
            UpdateTransitions(layer);
        }
    }

    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        run.sum.Clear();
        if (l > 0 && run.weight <= 0.0f) continue;
        // Share of the destination state: 0.1 s into a 0.4 s transition gives 0.25, leaving 0.75
        // to the source. A transition of no duration shows its destination at once.
        float blend = 0.0f;
        if (run.inTransition)
            blend = run.transitionDuration > 0.0f ? Mathf::Clamp01(run.transitionTime / run.transitionDuration) : 1.0f;
        if (run.inTransition && run.next.fresh) {
            // Just begun this pass: the destination is sampled at its start, not yet advanced.
            const Ctrl::State& st = ctrl_->layers[l].states[run.next.state];
            // AdvanceState has not run for this state yet, so its weights and length are worked
            // out here.
            ComputeWeights(st, run.nextWeights);
            run.next.length = StateLength(st, run.nextWeights);
        }
        SampleState(static_cast<int>(l), run.current, run.currentWeights, 1.0f - blend, l == 0);
        if (run.inTransition) SampleState(static_cast<int>(l), run.next, run.nextWeights, blend, l == 0);
    }

    bindings_.FillDefaults(final_);
    bindings_.ResolveOver(layers_[0].sum, final_);
    for (size_t l = 1; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        if (run.weight <= 0.0f || run.sum.totalWeight <= 0.0f) continue;
        // The layer is resolved over a copy, so final_ still holds the result of the layers below
        // when Mix blends the two by the layer's weight.
        scratch_ = final_;
        bindings_.ResolveOver(run.sum, scratch_);
        bindings_.Mix(scratch_, run.weight, run.transformMask, run.propertyMask,
                      ctrl_->layers[l].blending == Ctrl::LayerBlending::Additive, final_);
    }
    bindings_.Write(final_, posing_);
    if (posing_) posed_ = true;
    // Comes last because a handler may destroy this Animator; handlers also find the pass's result
    // already written.
    FireEvents();
}

}  // namespace engine
