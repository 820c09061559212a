#pragma once
// A device event waiting for the next frame's input step. Everything that produces input (the
// SDL bridge, input scripts, tests) goes through InputFeed, which queues these.
#include <cstdint>
#include <string>

#include "engine/core/Vector2.h"

namespace engine {

struct InputEvent {
    enum class Type {
        KeyDown, KeyUp,
        MouseMove, MouseButtonDown, MouseButtonUp, MouseWheel,
        FingerDown, FingerMove, FingerUp, FingerCancel,
        PadConnected, PadDisconnected, PadButtonDown, PadButtonUp, PadAxis,
        VirtualButtonDown, VirtualButtonUp, VirtualAxis,
        FocusLost
    };

    Type type = Type::KeyDown;
    int code = 0;         // KeyCode, mouse button, GamepadButton or GamepadAxis
    int64_t device = 0;   // finger id from the device, or pad instance id
    Vector2 position;     // px, bottom-left origin (mouse, fingers)
    Vector2 delta;        // px moved (mouse), wheel notches (wheel)
    bool hasDelta = false;
    float value = 0;      // pad axis -1..1, virtual axis value
    std::string name;     // virtual button or axis name
};

}  // namespace engine
