#pragma once
// One user-interface element as a canvas walk sees it: laid out, with its inherited group state.
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class GameObject;
class RectTransform;

struct UIElement {
    GameObject* gameObject = nullptr;
    const RectTransform* rectTransform = nullptr;
    Rect rect;              // in its own space
    Matrix4x4 toSurface;    // its own space to surface space
    CanvasGroup::Inherited group;
    int depth = 0;          // draw order within the canvas
};

}  // namespace engine
