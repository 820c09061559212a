#pragma once
// The state machine component of a skeleton or any animated object. Each frame (phase 6) the
// animation system advances it: parameters drive transitions and blend trees, the layers are
// sampled and blended into the bone transforms, clip events fire on the object's components;
// then the root-motion pass (OnAnimatorMove, or the built-in move of the object) and the
// inverse-kinematics pass (OnAnimatorIK(0), then goals, look-at and body placement) run.
// Switched off, it leaves the pose where it is (a ragdoll takes over from there).
//
// Sections of the implementation: Animator.cpp (set-up, parameters, layers, queries),
// Animator_StateMachine.cpp (transitions, time, sampling, events), Animator_IK.cpp (root motion,
// limb goals, look-at, body).
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationBindings.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/AnimatorUpdateMode.h"
#include "engine/animation/Avatar.h"
#include "engine/animation/AvatarIKGoal.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class Animator : public Component {
public:
    AssetRef<AnimatorController> controller;  // the state machine; none = the Animator does nothing
    AssetRef<Avatar> avatar;                  // humanoid bone map; none = a generic (non-humanoid) rig
    bool applyRootMotion = false;             // move the object by the clips' root travel
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;                       // playback rate of every layer, 0.. (1 = normal)
    bool fireEvents = true;                   // clip events call operations on the object's components
    bool keepAnimatorStateOnDisable = false;  // false: re-enabling starts from the default states

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // Set-up in code (scene data sets the asset fields instead). Both rebind at the next use.
    void SetController(std::shared_ptr<AnimatorController> c);
    void SetAvatar(std::shared_ptr<Avatar> a);
    // Re-resolves bones and clip paths and captures the current pose as the bind pose.
    void Rebind();
    bool isInitialized() const { return bound_; }
    bool isHuman() const { return bound_ && avatar_ != nullptr; }

    // Parameters. Unknown names and wrong kinds give one diagnostic per name and do nothing
    // (getters return 0 / false).
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    float GetFloat(std::string_view name);
    float GetFloat(int id);
    int GetInteger(std::string_view name);
    int GetInteger(int id);
    bool GetBool(std::string_view name);
    bool GetBool(int id);
    bool HasParameter(std::string_view name);

    // Layers. Layer 0 always weighs 1.
    int layerCount();
    std::string GetLayerName(int layer);
    int GetLayerIndex(std::string_view layerName);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);  // clamped to 0..1

    // States. layer -1 = the first layer that has the state. normalizedTime kKeepTime: a state
    // already playing keeps its time, another starts at 0 (plus its cycle offset).
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // Cross-fade over a duration given in normalized time of the current state, or in seconds.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTime = kKeepTime);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);  // empty when not in a transition
    bool IsInTransition(int layer);

    // Humanoid bones: null for a generic rig or a bone the rig lacks.
    Transform* GetBoneTransform(HumanBodyBones bone);

    // Root motion of the last pass, in world space.
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    Vector3 velocity() const { return velocity_; }  // m/s over the last pass
    // What the root-motion pass does when no component takes the motion: move the object.
    void ApplyBuiltinRootMotion();

    // Inverse kinematics: set inside OnAnimatorIK. Goals start each pass at the animated pose
    // with weight 0; weights are clamped to 0..1.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const Vector3& position);
    // weight: overall 0..1; body: share of the turn taken by spine and chest; head: by neck and
    // head; eyes: accepted for completeness (the bone map has no eyes); clamp: 0 = free,
    // 0.5 = at most 90 degrees from the body's facing, 1 = no turn.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);
    // The hips: read any time, written inside OnAnimatorIK (the whole skeleton follows).
    Vector3 bodyPosition();
    Quaternion bodyRotation();
    void SetBodyPosition(const Vector3& position);
    void SetBodyRotation(const Quaternion& rotation);

    // Engine: the animation system's three steps for one pass of dt seconds.
    // pose false: time, transitions, events, property curves and root travel advance as ever,
    // but the skeleton keeps its last pose and the engine's IK leaves it alone (far characters
    // are posed every few frames; what the game reads of them stays exact every frame).
    void EvaluatePass(float dt, bool pose = true);
    void RootMotionPass();
    void IKPass();
    // Whether the skeleton has been posed since binding (a far character is posed at once).
    bool hasPosed() const { return posed_; }
    // Clip curves on "Animator" drive the float parameter they name (engine bookkeeping for the
    // bindings): the index of that float parameter in the controller, -1 when there is none.
    int CurveParameterIndex(std::string_view name) const;
    float CurveParameterDefault(int index) const;
    float CurveParameter(int index, float fallback) const;
    void SetCurveParameter(int index, float value);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Param {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct StateRun {
        int state = -1;
        double time = 0.0;      // normalized, unwrapped
        double prevTime = 0.0;  // at the start of this pass
        bool fresh = true;      // entered since the last pass: events at its start time fire
        float length = 1.0f;    // s of one pass, this pass
        float rate = 0.0f;      // normalized time per second, this pass
    };
    struct LayerRun {
        StateRun current;
        StateRun next;
        bool inTransition = false;
        float transitionTime = 0.0f;      // s since the transition began
        float transitionDuration = 0.0f;  // s
        float weight = 1.0f;
        std::vector<float> transformMask;  // per slot 0/1; empty = everything
        std::vector<float> propertyMask;
        std::vector<float> currentWeights;  // blend tree child weights, preallocated
        std::vector<float> nextWeights;
        AnimationPose sum;
    };
    struct PendingEvent {
        const AnimationEvent* event;
    };
    struct IKGoalState {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
        bool positionKnown = false;  // set, or read from the animated pose, this pass
        bool rotationKnown = false;
    };

    bool EnsureBound();
    int ParamIndex(std::string_view name, AnimatorController::ParameterType type, const char* op);
    int ParamIndex(int id, AnimatorController::ParameterType type, const char* op);
    void WarnOnce(const std::string& key, const std::string& message);
    std::string Label() const;
    void ResetStates();
    void ResetParameters();
    int ResolveLayer(std::string_view stateName, int layer, int& state, const char* op);
    void EnterState(int layer, StateRun& run, int state, float normalizedTime);
    void BeginTransition(int layer, int destination, float seconds, float normalizedOffset);

    // State machine and sampling (Animator_StateMachine.cpp).
    void ComputeWeights(const AnimatorController::State& st, std::vector<float>& weights) const;
    float StateLength(const AnimatorController::State& st, const std::vector<float>& weights) const;
    void AdvanceState(int layer, StateRun& run, std::vector<float>& weights, float dt);
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    bool ExitTimeReached(const AnimatorController::Transition& t, const StateRun& run, bool loops) const;
    void ConsumeTriggers(const AnimatorController::Transition& t);
    void UpdateTransitions(int layer);
    void SampleState(int layer, const StateRun& run, const std::vector<float>& weights, float weight, bool baseLayer);
    void CollectEvents(int layer, const StateRun& run, const std::vector<float>& weights);
    void FireEvents();

    // Inverse kinematics (Animator_IK.cpp).
    void SolveLookAt();
    void SolveLimb(AvatarIKGoal goal);
    void CaptureGoals();
    void CaptureGoal(int goal) const;

    std::shared_ptr<AnimatorController> ctrl_;
    std::shared_ptr<Avatar> avatar_;
    bool bound_ = false;
    bool posed_ = false;         // the skeleton was written since binding
    bool posing_ = true;         // this pass writes the skeleton
    bool statesValid_ = false;
    AnimationBindings bindings_;
    std::vector<Param> params_;
    std::vector<LayerRun> layers_;
    AnimationPose final_;
    AnimationPose scratch_;
    std::vector<PendingEvent> pendingEvents_;
    std::vector<std::string> warned_;
    std::array<Ref<Transform>, kHumanBoneCount> bones_{};
    std::array<Vector3, kHumanBoneCount> boneForward_{};  // local axis facing the body's forward at bind

    Vector3 rootDeltaLocal_;  // this pass, in the root track's parent space
    float rootDeltaYaw_ = 0.0f;
    Vector3 deltaPosition_;
    Quaternion deltaRotation_ = Quaternion::identity();
    Vector3 velocity_;
    float lastPassSeconds_ = 0.0f;

    bool inIKPass_ = false;
    mutable std::array<IKGoalState, kIKGoalCount> goals_{};  // read lazily from the pose
    Vector3 bodyShift_;  // m, world: how far SetBodyPosition moved the hips this pass
    Vector3 lookAtPosition_;
    float lookAtWeight_ = 0.0f, lookAtBody_ = 0.0f, lookAtHead_ = 1.0f, lookAtEyes_ = 0.0f, lookAtClamp_ = 0.5f;
};

}  // namespace engine
