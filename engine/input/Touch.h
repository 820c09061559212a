#pragma once
// One finger on the screen, as the touch list reports it for the current frame.
#include "engine/core/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;            // lowest number free when the finger came down; kept until it lifts
    Vector2 position;             // px, origin at the bottom-left corner of the screen, y up
    Vector2 deltaPosition;        // px moved since the previous frame
    TouchPhase phase = TouchPhase::Ended;
    int tapCount = 1;
};

}  // namespace engine
