/*
 * Wraps each input call in one InputEvent and queues it on the shared InputState; nothing is
 * applied here. Small helpers fill the common shapes (code and device, position, name), and calls
 * that need other fields build the event themselves. Fields a call does not set keep their
 * defaults, so a reader has to go by the type to know which ones count.
 */
#include "engine/input/InputFeed.h"

#include "engine/input/InputState.h"

namespace engine {
namespace {

void push(InputEvent::Type type, int code = 0, int64_t device = 0) {
    InputEvent e;
    e.type = type;
    e.code = code;
    e.device = device;
    InputState::Get().Enqueue(std::move(e));
}

void pushAt(InputEvent::Type type, int64_t device, Vector2 pos) {
    InputEvent e;
    e.type = type;
    e.device = device;
    e.position = pos;
    InputState::Get().Enqueue(std::move(e));
}

// The name is copied into the event because it waits in the queue, possibly longer than the text
// behind the view lives.
void pushNamed(InputEvent::Type type, std::string_view name, float value = 0) {
    InputEvent e;
    e.type = type;
    e.name = std::string(name);
    e.value = value;
    InputState::Get().Enqueue(std::move(e));
}

}  // namespace

void InputFeed::KeyDown(KeyCode key) { push(InputEvent::Type::KeyDown, static_cast<int>(key)); }
void InputFeed::KeyUp(KeyCode key) { push(InputEvent::Type::KeyUp, static_cast<int>(key)); }

// hasDelta stays false here, so the zero delta means "not given" and not "no movement".
void InputFeed::MouseMove(Vector2 position) { pushAt(InputEvent::Type::MouseMove, 0, position); }
void InputFeed::MouseMove(Vector2 position, Vector2 delta) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.position = position;
    e.delta = delta;
    // Tells a device that reported a motion of 0 apart from a caller that reported none.
    e.hasDelta = true;
    InputState::Get().Enqueue(std::move(e));
}
void InputFeed::MouseButtonDown(int button) { push(InputEvent::Type::MouseButtonDown, button); }
void InputFeed::MouseButtonUp(int button) { push(InputEvent::Type::MouseButtonUp, button); }
void InputFeed::MouseWheel(Vector2 notches) {
    InputEvent e;
    e.type = InputEvent::Type::MouseWheel;
    // Notches travel in delta but hasDelta is left false; the event type alone says that delta
    // holds them.
    e.delta = notches;
    InputState::Get().Enqueue(std::move(e));
}

void InputFeed::FingerDown(int64_t id, Vector2 position) { pushAt(InputEvent::Type::FingerDown, id, position); }
void InputFeed::FingerMove(int64_t id, Vector2 position) { pushAt(InputEvent::Type::FingerMove, id, position); }
void InputFeed::FingerUp(int64_t id, Vector2 position) { pushAt(InputEvent::Type::FingerUp, id, position); }
// A cancel has no place of its own, so the position passed here is only a filler.
void InputFeed::FingerCancel(int64_t id) { pushAt(InputEvent::Type::FingerCancel, id, {}); }

void InputFeed::GamepadConnected(int pad) { push(InputEvent::Type::PadConnected, 0, pad); }
void InputFeed::GamepadDisconnected(int pad) { push(InputEvent::Type::PadDisconnected, 0, pad); }
void InputFeed::GamepadButtonDown(int pad, GamepadButton button) {
    push(InputEvent::Type::PadButtonDown, static_cast<int>(button), pad);
}
void InputFeed::GamepadButtonUp(int pad, GamepadButton button) {
    push(InputEvent::Type::PadButtonUp, static_cast<int>(button), pad);
}
// The value goes through unclamped; keeping to the axis's range is up to the caller.
void InputFeed::GamepadAxisMoved(int pad, GamepadAxis axis, float value) {
    InputEvent e;
    e.type = InputEvent::Type::PadAxis;
    e.code = static_cast<int>(axis);
    e.device = pad;
    e.value = value;
    InputState::Get().Enqueue(std::move(e));
}

void InputFeed::VirtualButtonDown(std::string_view button) { pushNamed(InputEvent::Type::VirtualButtonDown, button); }
void InputFeed::VirtualButtonUp(std::string_view button) { pushNamed(InputEvent::Type::VirtualButtonUp, button); }
void InputFeed::VirtualAxis(std::string_view axis, float value) { pushNamed(InputEvent::Type::VirtualAxis, axis, value); }

void InputFeed::FocusLost() { push(InputEvent::Type::FocusLost); }

}  // namespace engine
