#pragma once
// A float curve written into a reflected field of a component below the animated object.
// field names a float field ("fillAmount"), or one channel of a Color / Vector2 / Vector3 field
// ("color.a", "offset.x"). On Transform the pose is exposed as "localPosition.x",
// "localScale.y" and "localEulerAngles.z".
#include <string>

#include "engine/animation/AnimationCurve.h"

namespace engine {

struct PropertyCurve {
    std::string path;       // object path relative to the animated object, "" = itself
    std::string component;  // registered component type name ("Image", "CanvasGroup", "Transform")
    std::string field;      // "alpha", "color.a", "localScale.x"
    AnimationCurve curve;
};

}  // namespace engine
