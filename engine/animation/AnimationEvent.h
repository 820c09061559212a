#pragma once
// An operation called by name on every component of the animated object when the clip's time
// passes this point.
#include <string>

#include "engine/scene/Reflection.h"

namespace engine {

struct AnimationEvent {
    float time = 0.0f;         // s into the clip, 0..length
    std::string functionName;  // registered operation name ("roll", "reload")
    MethodArg argument;        // none, int, float, string or bool
};

}  // namespace engine
