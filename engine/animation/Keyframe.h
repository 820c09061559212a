#pragma once
// One key of a float curve: value at a time, with the slopes leaving and entering it.
namespace engine {

struct Keyframe {
    float time = 0.0f;        // s
    float value = 0.0f;
    float inTangent = 0.0f;   // slope (value per s) arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

}  // namespace engine
