/*
 * Sets up and steers a layered state machine: callers change parameters, layer weights and states,
 * and the evaluation pass works from what they left. Most public calls first go through
 * EnsureBound, which rebuilds bones, bindings, masks and buffers when the controller or avatar
 * differs from the one last bound. ParamIndex and ResolveLayer turn names into indices, returning
 * -1 on a miss, and the indices then reach into params_ and layers_. Those arrays run parallel to
 * the controller's parameters and layers, so they are rebuilt when the controller changes. Play,
 * the cross-fades and the reset end in EnterState or BeginTransition.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

BRAWLER_ENUM(engine::AnimatorUpdateMode, "AnimatorUpdateMode",
             {{"Normal", 0}, {"AnimatePhysics", 1}, {"UnscaledTime", 2}});

BRAWLER_COMPONENT_NAMED(engine::Animator, engine::Component, "Animator") {
    r.Field("controller", &engine::Animator::controller);
    r.Field("avatar", &engine::Animator::avatar);
    r.Field("applyRootMotion", &engine::Animator::applyRootMotion);
    r.Field("updateMode", &engine::Animator::updateMode);
    r.Field("speed", &engine::Animator::speed);
    r.Field("fireEvents", &engine::Animator::fireEvents);
    r.Field("keepAnimatorStateOnDisable", &engine::Animator::keepAnimatorStateOnDisable);
}

namespace engine {

using PT = AnimatorController::ParameterType;

namespace {
const char* typeName(PT t) {
    switch (t) {
        case PT::Float: return "float";
        case PT::Int: return "int";
        case PT::Bool: return "bool";
        case PT::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

std::string Animator::Label() const {
    return "Animator on '" + (gameObject() ? gameObject()->transform()->Path() : std::string("?")) + "'";
}

// The key, not the message, decides what counts as a repeat. Rebinding does not clear warned_, so
// a key once reported stays quiet afterwards.
void Animator::WarnOnce(const std::string& key, const std::string& message) {
    for (auto& w : warned_)
        if (w == key) return;
    warned_.push_back(key);
    Diag::Warning(Label() + ": " + message);
}

// Only marks the binding stale. The next EnsureBound sees that ctrl_ differs from the new asset
// and then resets layers and parameters.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller.asset = std::move(c);
    controller.path.clear();
    bound_ = false;
}

// With the controller unchanged, the rebind this causes resolves bones and masks anew but keeps
// parameters, layer weights and playing states.
void Animator::SetAvatar(std::shared_ptr<Avatar> a) {
    avatar.asset = std::move(a);
    avatar.path.clear();
    bound_ = false;
}

void Animator::Rebind() { bound_ = false; EnsureBound(); }

// Comparing the assets as well as bound_ catches a controller or avatar assigned straight to the
// public field. Returns false, leaving bound_ false, while there is no controller or no game
// object, so callers must not index params_ or layers_ after a false.
bool Animator::EnsureBound() {
    if (bound_ && ctrl_ == controller.asset && avatar_ == avatar.asset) return true;
    // Worked out before ctrl_ is overwritten, because it needs the previous controller. States
    // that were never set up count as a change too.
    bool controllerChanged = ctrl_ != controller.asset || !statesValid_;
    ctrl_ = controller.asset;
    avatar_ = avatar.asset;
    bound_ = false;
    if (!ctrl_ || !gameObject()) return false;

    std::vector<const AnimationClip*> clips;
    for (auto& c : ctrl_->clips) clips.push_back(c.get());
    bindings_.Build(gameObject(), clips, Label());

    // Humanoid bones, and for look-at each bone's local axis that faced the body's forward at bind.
    // Every bone is rewritten each pass (unanimated ones from the bind pose), so what IK and
    // look-at did last frame never accumulates.
    Transform* root = transform();
    for (int b = 0; b < kHumanBoneCount; ++b) {
        bones_[b] = nullptr;
        if (!avatar_ || avatar_->bonePaths[b].empty()) continue;
        Transform* t = root->Find(avatar_->bonePaths[b]);
        if (!t) {
            WarnOnce("bone:" + avatar_->bonePaths[b], "bone " + std::string(HumanBoneName(static_cast<HumanBodyBones>(b))) +
                                                          " at '" + avatar_->bonePaths[b] + "' is not below the object");
            continue;
        }
        bones_[b] = t;
        // Undoing the bone's world rotation turns the root's forward into the bone's own space; a
        // bone rotated exactly like the root gets the root's local forward.
        boneForward_[b] = (t->rotation().Inverse() * root->forward()).normalized();
        // Rotation is enough for the other bones, but the hips also need their position rewritten
        // each pass because SetBodyPosition moves them.
        uint8_t channels = AnimationBindings::kRotation;
        if (static_cast<HumanBodyBones>(b) == HumanBodyBones::Hips) channels |= AnimationBindings::kPosition;
        bindings_.Keep(t, avatar_->bonePaths[b], channels);
    }
    // Read after the Keep calls, so that the poses and masks also cover slots claimed for bones.
    const size_t nt = bindings_.transforms.size(), np = bindings_.properties.size();
    final_.Resize(nt, np);
    scratch_.Resize(nt, np);

    // The largest blend tree over all layers sets the size of every weight buffer, so any state
    // fits without allocating later. The minimum of 1 covers states without children.
    size_t maxChildren = 1;
    for (auto& l : ctrl_->layers)
        for (auto& s : l.states) maxChildren = std::max(maxChildren, s.children.size());
    // Skipped when only the avatar changed or the same controller is rebound, which is what lets
    // playback carry on across a Rebind.
    if (controllerChanged || layers_.size() != ctrl_->layers.size()) {
        layers_.assign(ctrl_->layers.size(), LayerRun{});
        params_.assign(ctrl_->parameters.size(), Param{});
        ResetParameters();
        statesValid_ = false;
    }
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        const auto& layer = ctrl_->layers[l];
        run.sum.Resize(nt, np);
        run.currentWeights.assign(maxChildren, 0.0f);
        run.nextWeights.assign(maxChildren, 0.0f);
        // An empty mask means the layer writes everything, so masks left from an earlier bind must
        // go even when this layer lists no entries.
        run.transformMask.clear();
        run.propertyMask.clear();
        if (!layer.maskInclude.empty() || !layer.maskExclude.empty()) {
            // Each entry takes its transform and everything below it; exclusions win.
            auto resolve = [&](const std::string& entry) -> Transform* {
                // A humanoid bone name wins over a path. If the avatar lacks that bone the result
                // is null, with no second try as a path.
                if (auto bone = HumanBoneFromName(entry)) return bones_[static_cast<int>(*bone)].get();
                return entry.empty() ? root : root->Find(entry);
            };
            auto under = [](const Transform* t, const std::vector<Transform*>& set) {
                for (Transform* s : set)
                    if (t && s && t->IsChildOf(s)) return true;
                return false;
            };
            std::vector<Transform*> inc, exc;
            for (auto& e : layer.maskInclude) {
                Transform* t = resolve(e);
                if (!t) WarnOnce("mask:" + e, "layer '" + layer.name + "' masks '" + e + "', which this rig lacks");
                // A null entry matches nothing in under(). It is still pushed, and since the root
                // is added only when maskInclude itself is empty, a layer whose includes all fail
                // to resolve writes nothing rather than everything.
                inc.push_back(t);
            }
            for (auto& e : layer.maskExclude) exc.push_back(resolve(e));
            // With exclusions only, the layer starts from the whole object and the exclusions cut
            // parts out.
            if (layer.maskInclude.empty()) inc.push_back(root);
            run.transformMask.resize(nt);
            for (size_t i = 0; i < nt; ++i) {
                const Transform* t = bindings_.transforms[i].target.get();
                // A hand below both an included spine and an excluded arm gives 1 and not 1, so 0;
                // the spine itself gives 1 and not 0, so 1.
                run.transformMask[i] = under(t, inc) && !under(t, exc) ? 1.0f : 0.0f;
            }
            run.propertyMask.resize(np);
            for (size_t i = 0; i < np; ++i) {
                Component* c = bindings_.properties[i].owner.get();
                // A property whose owner is gone has no transform, matches no include and so gets
                // mask 0.
                const Transform* t = c ? c->transform() : nullptr;
                run.propertyMask[i] = under(t, inc) && !under(t, exc) ? 1.0f : 0.0f;
            }
        }
    }
    pendingEvents_.reserve(32);
    bound_ = true;
    // Makes hasPosed() false, so a far character is posed at once after a rebind instead of
    // waiting for its beat.
    posed_ = false;
    // Comes after the layers are sized, since ResetStates writes into them. A rebind with valid
    // states skips it and keeps their times.
    if (!statesValid_) ResetStates();
    return true;
}

int Animator::CurveParameterIndex(std::string_view name) const {
    // The controller being bound, which may not have been taken up yet.
    const AnimatorController* c = controller.asset.get();
    if (!c) return -1;
    for (size_t i = 0; i < c->parameters.size(); ++i)
        if (c->parameters[i].name == name && c->parameters[i].type == AnimatorController::ParameterType::Float)
            return static_cast<int>(i);
    return -1;
}

// Reads the asset's default instead of params_, which may still belong to the previous controller
// while the bindings are being built.
float Animator::CurveParameterDefault(int index) const {
    const AnimatorController* c = controller.asset.get();
    return c && index >= 0 && index < static_cast<int>(c->parameters.size()) ? c->parameters[index].defaultFloat : 0.0f;
}

// The fallback covers index -1, given for a curve that names no float parameter, and a params_
// array not yet filled.
float Animator::CurveParameter(int index, float fallback) const {
    return index >= 0 && index < static_cast<int>(params_.size()) ? params_[index].f : fallback;
}

void Animator::SetCurveParameter(int index, float value) {
    if (index >= 0 && index < static_cast<int>(params_.size())) params_[index].f = value;
}

// Relies on params_ having one entry per controller parameter. A trigger starts unset even if its
// defaultBool is true.
void Animator::ResetParameters() {
    if (!ctrl_) return;
    for (size_t i = 0; i < params_.size(); ++i) {
        const auto& p = ctrl_->parameters[i];
        params_[i].f = p.defaultFloat;
        params_[i].i = p.defaultInt;
        params_[i].b = p.type == PT::Trigger ? false : p.defaultBool;
    }
}

// Puts each layer in its default state with no transition, and replaces any weight given through
// SetLayerWeight by the layer's default. Layer 0 gets 1 whatever its default says.
void Animator::ResetStates() {
    if (!ctrl_) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        const auto& layer = ctrl_->layers[l];
        run.inTransition = false;
        run.next = StateRun{};
        run.weight = l == 0 ? 1.0f : layer.defaultWeight;
        run.current = StateRun{};
        // The run was just cleared to state -1, so kKeepTime finds nothing to keep and the default
        // state starts at its cycle offset.
        EnterState(static_cast<int>(l), run.current, layer.defaultState, kKeepTime);
    }
    statesValid_ = true;
}

// Chooses the start time from three cases. A finite normalizedTime is used as given, so 0.5 starts
// halfway. kKeepTime on the state already in run changes nothing, so one at 2.3 stays at 2.3.
// Otherwise the state starts at its cycle offset, or at 0 when state is -1.
void Animator::EnterState(int layer, StateRun& run, int state, float normalizedTime) {
    bool keep = std::isinf(normalizedTime) && normalizedTime < 0 && run.state == state;
    if (!keep) {
        float start = std::isfinite(normalizedTime) ? normalizedTime
                      : state >= 0                  ? ctrl_->layers[layer].states[state].cycleOffset
                                                    : 0.0f;
        run.time = start;
        // Equal times mean that no stretch of the clip counts as already passed; fresh is what
        // lets events exactly at the start time fire.
        run.prevTime = start;
        run.fresh = true;
    }
    // Set last, because the keep test above compares against the old state.
    run.state = state;
}

// On the first enable statesValid_ is still false and nothing is reset here; EnsureBound does the
// first set-up when the Animator is used.
void Animator::OnEnable() {
    AnimationSystem::Get().Add(this);
    if (!keepAnimatorStateOnDisable && statesValid_) {
        ResetParameters();
        ResetStates();
    }
}

void Animator::OnDisable() { AnimationSystem::Get().Remove(this); }
// Repeats what OnDisable does; if the Animator is already off the list, the erase finds nothing.
void Animator::OnDestroy() { AnimationSystem::Get().Remove(this); }

// ---------------------------------------------------------------------------------------------
// Parameters

int Animator::ParamIndex(std::string_view name, PT type, const char* op) {
    if (!EnsureBound()) {
        WarnOnce(std::string("noctrl:") + op, std::string(op) + " '" + std::string(name) + "' with no controller");
        return -1;
    }
    int i = ctrl_->FindParameter(name);
    if (i < 0) {
        WarnOnce("param:" + std::string(name), "no parameter named '" + std::string(name) + "' (" + op + ")");
        return -1;
    }
    PT actual = ctrl_->parameters[i].type;
    // Bool calls also accept a trigger, since both live in Param::b. The reverse is refused:
    // SetTrigger on a bool parameter warns and does nothing.
    if (actual != type && !(type == PT::Bool && actual == PT::Trigger)) {
        WarnOnce("type:" + std::string(name), std::string(op) + " on parameter '" + std::string(name) + "', which is a " +
                                                  typeName(actual));
        return -1;
    }
    return i;
}

int Animator::ParamIndex(int id, PT type, const char* op) {
    // Unlike the lookup by name, this one gives no diagnostic when there is no controller.
    if (!EnsureBound()) return -1;
    int i = ctrl_->FindParameter(id);
    if (i < 0) {
        WarnOnce("id:" + std::to_string(id), "no parameter with id " + std::to_string(id) + " (" + op + ")");
        return -1;
    }
    // Checked here, not by looking the name up again: ids are for callers that ask every frame.
    PT actual = ctrl_->parameters[i].type;
    if (actual != type && !(type == PT::Bool && actual == PT::Trigger)) {
        const std::string& name = ctrl_->parameters[i].name;
        WarnOnce("type:" + name, std::string(op) + " on parameter '" + name + "', which is a " + typeName(actual));
        return -1;
    }
    return i;
}

// The parameter is checked before the value, so a wrong name is reported once through WarnOnce,
// while each non-finite value logs an error. The old value stays. A float parameter can scale a
// state's speed, so a NaN let in here could reach its time.
void Animator::SetFloat(std::string_view name, float value) {
    int i = ParamIndex(name, PT::Float, "SetFloat");
    if (i < 0) return;
    if (!std::isfinite(value)) {
        Diag::Error(Label() + ": SetFloat '" + std::string(name) + "': refused a non-finite value");
        return;
    }
    params_[i].f = value;
}
void Animator::SetFloat(int id, float value) {
    int i = ParamIndex(id, PT::Float, "SetFloat");
    if (i < 0) return;
    if (!std::isfinite(value)) {
        Diag::Error(Label() + ": SetFloat '" + ctrl_->parameters[i].name + "': refused a non-finite value");
        return;
    }
    params_[i].f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = ParamIndex(name, PT::Int, "SetInteger"); i >= 0) params_[i].i = value;
}
void Animator::SetInteger(int id, int value) {
    if (int i = ParamIndex(id, PT::Int, "SetInteger"); i >= 0) params_[i].i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParamIndex(name, PT::Bool, "SetBool"); i >= 0) params_[i].b = value;
}
void Animator::SetBool(int id, bool value) {
    if (int i = ParamIndex(id, PT::Bool, "SetBool"); i >= 0) params_[i].b = value;
}
// A set trigger stays true until something clears it, so setting it twice before then has the same
// effect as once.
void Animator::SetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, PT::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}
void Animator::SetTrigger(int id) {
    if (int i = ParamIndex(id, PT::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, PT::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}
void Animator::ResetTrigger(int id) {
    if (int i = ParamIndex(id, PT::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}
// Returns 0 for a missing or wrongly typed parameter as well, so a caller that must tell the cases
// apart should ask HasParameter first.
float Animator::GetFloat(std::string_view name) {
    int i = ParamIndex(name, PT::Float, "GetFloat");
    return i >= 0 ? params_[i].f : 0.0f;
}
float Animator::GetFloat(int id) {
    int i = ParamIndex(id, PT::Float, "GetFloat");
    return i >= 0 ? params_[i].f : 0.0f;
}
int Animator::GetInteger(std::string_view name) {
    int i = ParamIndex(name, PT::Int, "GetInteger");
    return i >= 0 ? params_[i].i : 0;
}
int Animator::GetInteger(int id) {
    int i = ParamIndex(id, PT::Int, "GetInteger");
    return i >= 0 ? params_[i].i : 0;
}
bool Animator::GetBool(std::string_view name) {
    int i = ParamIndex(name, PT::Bool, "GetBool");
    return i >= 0 && params_[i].b;
}
bool Animator::GetBool(int id) {
    int i = ParamIndex(id, PT::Bool, "GetBool");
    return i >= 0 && params_[i].b;
}
// Gives no diagnostic and ignores the parameter's type, so true does not promise that GetFloat
// will accept the name.
bool Animator::HasParameter(std::string_view name) { return EnsureBound() && ctrl_->FindParameter(name) >= 0; }

// ---------------------------------------------------------------------------------------------
// Layers and states

int Animator::layerCount() { return EnsureBound() ? static_cast<int>(layers_.size()) : 0; }

std::string Animator::GetLayerName(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    return ctrl_->layers[layer].name;
}

int Animator::GetLayerIndex(std::string_view layerName) {
    if (!EnsureBound()) return -1;
    for (size_t l = 0; l < ctrl_->layers.size(); ++l)
        if (ctrl_->layers[l].name == layerName) return static_cast<int>(l);
    return -1;
}

float Animator::GetLayerWeight(int layer) {
    if (!EnsureBound()) return 0.0f;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnOnce("layer:" + std::to_string(layer), "GetLayerWeight: no layer " + std::to_string(layer));
        return 0.0f;
    }
    return layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!EnsureBound()) return;
    // This key is shared with GetLayerWeight and ResolveLayer, so a bad index is reported once
    // between them.
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnOnce("layer:" + std::to_string(layer), "SetLayerWeight: no layer " + std::to_string(layer));
        return;
    }
    if (!std::isfinite(weight)) {
        Diag::Error(Label() + ": SetLayerWeight " + std::to_string(layer) + ": refused a non-finite weight");
        return;
    }
    if (layer == 0) return;  // the base layer always weighs 1
    layers_[layer].weight = Mathf::Clamp01(weight);
}

// Turns a state name into a layer, returned, and a state index, written to state. On any failure
// both are -1, so callers need to test only the return value.
int Animator::ResolveLayer(std::string_view stateName, int layer, int& state, const char* op) {
    state = -1;
    if (!EnsureBound()) {
        WarnOnce(std::string("noctrl:") + op, std::string(op) + " '" + std::string(stateName) + "' with no controller");
        return -1;
    }
    if (layer >= static_cast<int>(layers_.size()) || layer < -1) {
        WarnOnce("layer:" + std::to_string(layer), std::string(op) + ": no layer " + std::to_string(layer));
        return -1;
    }
    if (layer == -1) {
        // Stops at the first layer that has the state. If only layer 2 has it, layers 0 and 1
        // leave state at -1, then layer becomes 2 and the loop ends.
        for (size_t l = 0; l < layers_.size() && state < 0; ++l)
            if ((state = ctrl_->FindState(static_cast<int>(l), stateName)) >= 0) layer = static_cast<int>(l);
    } else {
        state = ctrl_->FindState(layer, stateName);
    }
    if (state < 0) {
        // layer is still -1 here if every layer was searched, so the message names a layer only
        // when the caller did.
        WarnOnce("state:" + std::string(stateName), std::string(op) + ": no state named '" + std::string(stateName) + "'" +
                                                        (layer >= 0 ? " in layer " + std::to_string(layer) : ""));
        return -1;
    }
    return layer;
}

// Cuts to the state at once and drops a running transition. kKeepTime is judged against the
// current side alone: during a fade from Idle to Walk, Play of Walk starts Walk over, because
// current is still Idle.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int state;
    int l = ResolveLayer(stateName, layer, state, "Play");
    if (l < 0) return;
    LayerRun& run = layers_[l];
    run.inTransition = false;
    run.next = StateRun{};
    EnterState(l, run.current, state, normalizedTime);
}

// Expects a valid layer and destination, as ResolveLayer gives them. A positive duration fills
// next and leaves current playing; a duration of 0 or less replaces current on the spot.
void Animator::BeginTransition(int layer, int destination, float seconds, float normalizedOffset) {
    LayerRun& run = layers_[layer];
    if (run.inTransition) {
        // Interrupted: carry on from whichever side dominates the blend at this moment.
        if (run.transitionDuration <= 0.0f || run.transitionTime / run.transitionDuration >= 0.5f) run.current = run.next;
        run.inTransition = false;
    }
    if (seconds <= 0.0f) {
        run.current.state = -1;  // re-entering the same state starts it over
        EnterState(layer, run.current, destination, std::isfinite(normalizedOffset) ? normalizedOffset : 0.0f);
        return;
    }
    run.next = StateRun{};
    run.next.state = destination;
    run.next.time = run.next.prevTime = std::isfinite(normalizedOffset) ? normalizedOffset : 0.0f;
    run.next.fresh = true;
    run.inTransition = true;
    run.transitionTime = 0.0f;
    run.transitionDuration = seconds;
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedTime) {
    int state;
    int l = ResolveLayer(stateName, layer, state, "CrossFade");
    if (l < 0) return;
    LayerRun& run = layers_[l];
    bool keep = std::isinf(normalizedTime) && normalizedTime < 0;
    // These two exits let a caller ask for the same state every frame without restarting it or its
    // fade. They apply only to kKeepTime; a finite start time begins a new fade each call.
    if (keep && !run.inTransition && run.current.state == state) return;  // already there
    if (keep && run.inTransition && run.next.state == state) return;     // already going there
    // Scales by the current state's length: 0.25 of a 2 s state fades over 0.5 s. Until a state
    // has been advanced, length holds its default of 1 s.
    float seconds = Mathf::Max(0.0f, normalizedDuration) * run.current.length;
    BeginTransition(l, state, seconds, keep ? 0.0f : normalizedTime);
}

// Has no check for a state already playing or being faded to, so each call begins a new fade. A
// negative or non-finite duration becomes 0, which is an immediate cut.
void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float normalizedTime) {
    int state;
    int l = ResolveLayer(stateName, layer, state, "CrossFadeInFixedTime");
    if (l < 0) return;
    BeginTransition(l, state, std::isfinite(seconds) ? Mathf::Max(0.0f, seconds) : 0.0f,
                    std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
}

namespace {
// Builds the public snapshot of one state; state -1 gives a default-constructed info.
AnimatorStateInfo describe(const AnimatorController& c, int layer, int state, double time, float length, float multiplier) {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const auto& st = c.layers[layer].states[state];
    info.nameHash = st.nameHash;
    // The full path is layer name, dot, state name, so a state Run in layer Base hashes as
    // Base.Run. The string is built anew on every call.
    info.fullPathHash = AnimatorStringToHash(c.layers[layer].name + "." + st.name);
    info.tagHash = AnimatorStringToHash(st.tag);
    info.normalizedTime = static_cast<float>(time);
    info.length = length;
    info.speed = st.speed;
    info.speedMultiplier = multiplier;
    if (st.motion == AnimatorController::MotionKind::Clip)
        info.loop = st.clip >= 0 && c.clips[st.clip]->isLooping();
    else
        info.loop = !st.children.empty() && c.clips[st.children[0].clip]->isLooping();
    return info;
}
}  // namespace

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const StateRun& r = layers_[layer].current;
    const auto* st = r.state >= 0 ? &ctrl_->layers[layer].states[r.state] : nullptr;
    // A state without a speed parameter reports a multiplier of 1. The value is read live, so it
    // shows a parameter set since the last pass.
    float mult = st && st->speedParameter >= 0 ? params_[st->speedParameter].f : 1.0f;
    // The time is not wrapped: 2.5 on a looping state means halfway through its third round.
    return describe(*ctrl_, layer, r.state, r.time, r.length, mult);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    // Outside a transition the result is default-constructed, because next may still hold a state
    // from earlier.
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(layers_.size()) || !layers_[layer].inTransition) return {};
    const StateRun& r = layers_[layer].next;
    const auto* st = r.state >= 0 ? &ctrl_->layers[layer].states[r.state] : nullptr;
    float mult = st && st->speedParameter >= 0 ? params_[st->speedParameter].f : 1.0f;
    return describe(*ctrl_, layer, r.state, r.time, r.length, mult);
}

bool Animator::IsInTransition(int layer) {
    return EnsureBound() && layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].inTransition;
}

// Once bound, answers from the bones resolved at bind time, which makes it cheap to call often.
// With no controller it looks the path up in the hierarchy on each call.
Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
    int b = static_cast<int>(bone);
    if (b < 0 || b >= kHumanBoneCount) return nullptr;
    if (!bound_ && !EnsureBound()) {
        // Without a controller the bone map still answers.
        if (!avatar.asset || !gameObject() || avatar.asset->bonePaths[b].empty()) return nullptr;
        return transform()->Find(avatar.asset->bonePaths[b]);
    }
    return bones_[b].get();
}

}  // namespace engine
