#pragma once
// The one way into the input state. Device backends, input scripts and tests call these; the
// events queue up and the input step at the start of the next frame (phase 1) applies them in
// order. Positions are screen pixels with the origin at the bottom-left corner, y up.
//
// A control changes at most once per frame: if a key goes down and up before a frame picks the
// events up, the release waits for the following frame, so every press is seen as went-down in
// one frame and released in a later one.
#include <cstdint>
#include <string_view>

#include "engine/core/Vector2.h"
#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

namespace engine {

class InputFeed {
public:
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);

    // Absolute position; the movement is taken from the last known position.
    static void MouseMove(Vector2 position);
    // Absolute position and the device's own relative motion (px, y up).
    static void MouseMove(Vector2 position, Vector2 delta);
    static void MouseButtonDown(int button);  // 0 left, 1 right, 2 middle, 3, 4 side
    static void MouseButtonUp(int button);
    static void MouseWheel(Vector2 notches);  // y > 0 away from the user

    // id is the device's own finger identifier; Touch.fingerId is assigned by the input state.
    static void FingerDown(int64_t id, Vector2 position);
    static void FingerMove(int64_t id, Vector2 position);
    static void FingerUp(int64_t id, Vector2 position);
    static void FingerCancel(int64_t id);

    static void GamepadConnected(int pad);
    static void GamepadDisconnected(int pad);
    static void GamepadButtonDown(int pad, GamepadButton button);
    static void GamepadButtonUp(int pad, GamepadButton button);
    static void GamepadAxisMoved(int pad, GamepadAxis axis, float value);  // sticks -1..1, triggers 0..1

    // A named button or axis driven directly (input scripts, the bot). A virtual button counts as
    // one more control bound to the button; a virtual axis as one more source of the axis,
    // read as it is (no smoothing) until set again.
    static void VirtualButtonDown(std::string_view button);
    static void VirtualButtonUp(std::string_view button);
    static void VirtualAxis(std::string_view axis, float value);

    // The window lost focus: every held key, mouse and pad button is released and touches cancel,
    // so nothing stays stuck down while another window has the keyboard.
    static void FocusLost();

    // Pad instance id the input scripts use; real pads never get a negative id.
    static constexpr int kScriptPad = -1;
};

}  // namespace engine
