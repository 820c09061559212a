#pragma once
// What a pointer handler is told about the pointer that reached it. Screen positions are pixels
// with the origin at the bottom-left corner of the screen, y up (the same space as the touches).
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {

class Camera;
class GameObject;

struct PointerEventData {
    int pointerId = -1;          // the touch's finger id; -1 for the left mouse button
    Vector2 position;            // px, where the pointer is now
    Vector2 delta;               // px moved since the previous frame
    Vector2 pressPosition;       // px, where the pointer went down
    const Camera* pressEventCamera = nullptr;  // the camera of the pressed canvas; null for overlays
    Ref<GameObject> pointerPress;              // the object that took the press
    Ref<GameObject> pointerCurrentRaycast;     // the topmost raycast target under the pointer now
    bool dragging = false;       // the pointer moved past the drag threshold while pressed
    // The release was not a lift: the pressed object was deactivated (or its handler disabled)
    // while held, or the pointer vanished. The handler may then be inactive and must not start
    // timed sequences.
    bool canceled = false;
};

}  // namespace engine
