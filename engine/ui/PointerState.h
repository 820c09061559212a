#pragma once
// One pointer as a pointer source reports it for the current frame.
#include "engine/core/Vector2.h"

namespace engine {

struct PointerState {
    int id = -1;          // finger id of a touch; -1 for the mouse
    Vector2 position;     // px, origin at the bottom-left corner of the screen, y up
    bool pressed = false;   // went down this frame
    bool held = false;      // is down (after this frame's press and before its release)
    bool released = false;  // went up this frame (may come with pressed in the same frame)
    bool canceled = false;  // with released: the system took the pointer away (focus lost)
};

}  // namespace engine
