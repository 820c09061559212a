#pragma once
// The state machine asset an Animator runs: parameters, layers (weight, bone mask, blending),
// states (a clip or a 1D / 2D blend tree on parameters, speed, speed parameter) and transitions
// (conditions, exit time, cross-fade duration, any-state). Content JSON is described in
// docs/animation-formats.md; clips are referenced by content path. Immutable once loaded.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Vector2.h"

namespace engine {

class AnimatorController {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
    enum class MotionKind { Clip, Blend1D, Blend2DFreeformDirectional, Blend2DFreeformCartesian };
    enum class LayerBlending { Override, Additive };

    struct Parameter {
        std::string name;
        int nameHash = 0;  // Animator::StringToHash(name)
        ParameterType type = ParameterType::Float;
        float defaultFloat = 0.0f;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition {
        int parameter = -1;  // index into parameters
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };
    struct Transition {
        int destination = -1;  // state index in the layer
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;          // normalized time of the source state
        float duration = 0.25f;         // s when fixedDuration, else normalized time of the source
        bool fixedDuration = true;
        float offset = 0.0f;            // normalized start time of the destination
        bool canTransitionToSelf = true;  // any-state transitions only
    };
    struct BlendChild {
        int clip = -1;                // index into clips
        float threshold = 0.0f;       // 1D
        Vector2 position;             // 2D
        float timeScale = 1.0f;
    };
    struct State {
        std::string name;
        int nameHash = 0;
        std::string tag;
        float speed = 1.0f;
        int speedParameter = -1;  // float parameter multiplying speed, -1 = none
        float cycleOffset = 0.0f;
        MotionKind motion = MotionKind::Clip;
        int clip = -1;            // MotionKind::Clip; -1 = an empty state (holds the pose)
        int parameterX = -1;      // blend trees: 1D parameter, or 2D x
        int parameterY = -1;      // 2D y
        std::vector<BlendChild> children;
        std::vector<Transition> transitions;
    };
    struct Layer {
        std::string name;
        float defaultWeight = 1.0f;  // 0..1; layer 0 is always 1
        LayerBlending blending = LayerBlending::Override;
        std::vector<std::string> maskInclude;  // humanoid bone names or paths; each with everything below it
        std::vector<std::string> maskExclude;  // taken out again, with everything below
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;
    };

    std::string name;
    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
    std::vector<std::shared_ptr<AnimationClip>> clips;  // every clip the states use, once each

    int FindParameter(std::string_view parameterName) const;
    int FindParameter(int nameHash) const;
    int FindState(int layer, std::string_view stateName) const;

    // How a clip reference in the file becomes a clip; the default loads a content path.
    using ClipResolver = std::function<std::shared_ptr<AnimationClip>(const std::string& reference, std::string& error)>;
    static std::shared_ptr<AnimatorController> Parse(const std::string& jsonText, const std::string& file,
                                                     std::string& error, const ClipResolver& resolver = {});
};

}  // namespace engine
