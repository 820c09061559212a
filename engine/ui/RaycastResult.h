#pragma once
// One raycast target under a screen point.
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {

class Camera;
class Canvas;
class GameObject;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;     // the graphic's object
    Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
    const Camera* camera = nullptr; // the canvas's camera; null for screen canvases
    Vector2 localPosition;          // the point in the graphic's own space
    float distance = 0.0f;          // m along the camera ray (world canvases); 0 on screen canvases
    int sortingOrder = 0;
    int depth = 0;                  // draw order within its canvas
};

}  // namespace engine
