/*
 * Translates each SDL event into engine terms and passes it on to InputFeed at once, keeping no
 * key or button state of its own. FeedSdlEvent is the entry point: small lookup functions turn SDL
 * codes into engine codes, and screenOf supplies the scale and height that turn window or
 * normalised positions into pixels with y up. What persists between events is the table of open
 * controllers, the flag for their subsystem and an optional screen size. Codes with no engine
 * counterpart are dropped without a message.
 */
#include "engine/input/backend/SdlInputBridge.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"

namespace engine {
namespace {

// Keyed by SDL's instance id, the number that button, axis and removal events carry. Each entry
// owns one open reference, which closeController gives back.
std::map<SDL_JoystickID, SDL_GameController*> g_controllers;
bool g_controllersOpen = false;
int g_screenWidth = 0, g_screenHeight = 0;  // 0 = the drawable size

// The range tests rely on both SDL and KeyCode listing these keys in the same unbroken order:
// SDL_SCANCODE_5 is 4 past SDL_SCANCODE_1, and Alpha1 + 4 is Alpha5. Reordering those runs in
// KeyCode would break the mapping silently. Zero is handled in the switch because SDL puts it
// after 9 while KeyCode puts it before 1, on the main row and the keypad alike.
std::optional<KeyCode> keyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
        case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
        case SDL_SCANCODE_COMMA: return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD: return KeyCode::Period;
        case SDL_SCANCODE_SLASH: return KeyCode::Slash;
        case SDL_SCANCODE_CAPSLOCK: return KeyCode::CapsLock;
        case SDL_SCANCODE_PRINTSCREEN: return KeyCode::Print;
        case SDL_SCANCODE_PAUSE: return KeyCode::Pause;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_APPLICATION: return KeyCode::Menu;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_LGUI: return KeyCode::LeftCommand;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_RGUI: return KeyCode::RightCommand;
        default: return std::nullopt;
    }
}

// SDL numbers the middle button before the right one; here right is 1 and middle is 2, so
// subtracting one from SDL's number would swap them.
std::optional<int> mouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return std::nullopt;
    }
}

// Named cases keep GamepadButton free to use an order of its own; buttons outside this list, such
// as paddles, give nullopt and their events are skipped.
std::optional<GamepadButton> padButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return std::nullopt;
    }
}

std::optional<GamepadAxis> padAxis(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
        default: return std::nullopt;
    }
}

// Window points to screen pixels (drawable size; differs on high-density displays) and the
// bottom-left origin the engine uses.
struct ScreenMap {
    float sx = 1, sy = 1;  // px per window point
    // The pixel sizes stretch normalised finger positions; the height in points is what
    // windowPoint needs to flip y before scaling.
    float heightPx = 0;
    float widthPx = 0;
    int heightPt = 0;
};

// Built anew for each pointer or touch event, so a resize or a move to another display is picked
// up by the next one. When the event's window id is 0 or no longer known, the window with keyboard
// focus stands in, then the one under the mouse; with none of them the result keeps scale 1 and
// zero sizes.
ScreenMap screenOf(Uint32 windowId) {
    ScreenMap m;
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) w = SDL_GetKeyboardFocus();
    if (!w) w = SDL_GetMouseFocus();
    if (!w) return m;
    int wp = 0, hp = 0, wd = 0, hd = 0;
    SDL_GetWindowSize(w, &wp, &hp);
    SDL_GL_GetDrawableSize(w, &wd, &hd);
    // Without a usable drawable size, one window point counts as one pixel.
    if (wd <= 0 || hd <= 0) {
        wd = wp;
        hd = hp;
    }
    // The override comes before the scale is worked out, so pointer positions follow it too: a
    // window 1600 points wide with an 800 pixel override gives sx = 0.5.
    if (g_screenWidth > 0 && g_screenHeight > 0) {
        wd = g_screenWidth;
        hd = g_screenHeight;
    }
    if (wp > 0 && hp > 0) {
        m.sx = static_cast<float>(wd) / static_cast<float>(wp);
        m.sy = static_cast<float>(hd) / static_cast<float>(hp);
    }
    m.widthPx = static_cast<float>(wd);
    m.heightPx = static_cast<float>(hd);
    m.heightPt = hp;
    return m;
}

// The flip happens in points and the scale comes after: with heightPt 600 and sy 2, y = 100
// becomes (600 - 100) * 2 = 1000.
Vector2 windowPoint(const ScreenMap& m, int x, int y) {
    return {static_cast<float>(x) * m.sx, static_cast<float>(m.heightPt - y) * m.sy};
}

int64_t fingerKey(SDL_TouchID touch, SDL_FingerID finger) {
    // Two touch devices may reuse finger numbers; mixing the device in keeps them apart.
    return static_cast<int64_t>(static_cast<uint64_t>(finger) ^ (static_cast<uint64_t>(touch) << 32));
}

// Takes a device index, which is what SDL's "added" event carries, and not the instance id used
// everywhere else. Joysticks SDL has no controller mapping for are passed over, and a failed open
// only logs a warning.
void openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Diag::Warning(std::string("input: cannot open game controller ") + std::to_string(deviceIndex) + ": " + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (g_controllers.count(id)) {  // already open: SDL hands out a second reference
        SDL_GameControllerClose(c);
        return;
    }
    g_controllers[id] = c;
    InputFeed::GamepadConnected(static_cast<int>(id));
}

// The id is passed by value because CloseSdlGameControllers hands over the key of the very entry
// erased here. An id that was never opened is ignored, so the disconnect is reported once for each
// connect.
void closeController(SDL_JoystickID id) {
    auto it = g_controllers.find(id);
    if (it == g_controllers.end()) return;
    SDL_GameControllerClose(it->second);
    g_controllers.erase(it);
    InputFeed::GamepadDisconnected(static_cast<int>(id));
}

}  // namespace

// Only direct devices count, meaning touchscreens; a trackpad that reports fingers does not make
// this true.
bool Input::touchSupported() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
}

// Both sizes must be positive or neither is kept: (1280, 0) stores 0, 0 and so returns to the
// drawable size.
void SetSdlScreenSize(int width, int height) {
    g_screenWidth = width > 0 && height > 0 ? width : 0;
    g_screenHeight = width > 0 && height > 0 ? height : 0;
}

// The flag makes repeated calls harmless and keeps SDL's subsystem count at one, matching the
// single quit in CloseSdlGameControllers. It stays false on failure, so a later call tries again.
bool OpenSdlGameControllers() {
    if (g_controllersOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Diag::Warning(std::string("input: game controllers unavailable: ") + SDL_GetError());
        return false;
    }
    g_controllersOpen = true;
    return true;
}

// Controllers are closed before the subsystem that owns them shuts down, and each one is reported
// as disconnected. The loop ends because every pass erases the entry it was given. A later event
// fed while SDL's video is up opens the subsystem again.
void CloseSdlGameControllers() {
    while (!g_controllers.empty()) closeController(g_controllers.begin()->first);
    if (g_controllersOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_controllersOpen = false;
}

void FeedSdlEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // Runs ahead of the switch so that pads need no setup call from the platform code; SDL queues
    // "added" events for those already plugged in, and they arrive here later like any other
    // event.
    if (!g_controllersOpen && SDL_WasInit(SDL_INIT_VIDEO)) OpenSdlGameControllers();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;  // auto-repeat is text entry, not a new press
            auto k = keyFromScancode(e.key.keysym.scancode);
            if (!k) break;
            if (e.type == SDL_KEYDOWN) InputFeed::KeyDown(*k);
            else InputFeed::KeyUp(*k);
            break;
        }
        case SDL_MOUSEMOTION: {
            ScreenMap m = screenOf(e.motion.windowID);
            Vector2 pos = windowPoint(m, e.motion.x, e.motion.y);
            // Touches synthesised as mouse moves keep the pointer position in step with the finger.
            Vector2 delta{static_cast<float>(e.motion.xrel) * m.sx, -static_cast<float>(e.motion.yrel) * m.sy};
            InputFeed::MouseMove(pos, delta);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A finger already arrives as a touch; its synthesised click would press "Fire1" too.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            auto b = mouseButton(e.button.button);
            if (!b) break;
            ScreenMap m = screenOf(e.button.windowID);
            // The position goes first so the press or release lands where the click happened, even
            // if no motion event preceded it. The delta is zero because movement is reported by
            // the motion events.
            InputFeed::MouseMove(windowPoint(m, e.button.x, e.button.y), {0, 0});
            if (e.type == SDL_MOUSEBUTTONDOWN) InputFeed::MouseButtonDown(*b);
            else InputFeed::MouseButtonUp(*b);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // SDL marks natural scrolling as flipped and leaves the values inverted; multiplying
            // by -1 gives the same sign for either system setting.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            InputFeed::MouseWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            ScreenMap m = screenOf(e.tfinger.windowID);
            // Normalised 0..1 with y down; screen pixels with y up.
            Vector2 pos{e.tfinger.x * m.widthPx, (1.f - e.tfinger.y) * m.heightPx};
            // The same key is computed for down, move and up, which is what ties the three
            // together as one finger.
            int64_t id = fingerKey(e.tfinger.touchId, e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) InputFeed::FingerDown(id, pos);
            else if (e.type == SDL_FINGERMOTION) InputFeed::FingerMove(id, pos);
            else InputFeed::FingerUp(id, pos);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // The pad id sent with the button is the instance id, the same number openController
            // reported on connection.
            auto b = padButton(e.cbutton.button);
            if (!b) break;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) InputFeed::GamepadButtonDown(e.cbutton.which, *b);
            else InputFeed::GamepadButtonUp(e.cbutton.which, *b);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto a = padAxis(e.caxis.axis);
            if (!a) break;
            // -32768..32767; the lowest value would reach just past -1.
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.f, -1.f, 1.f);
            // No dead zone is applied and the sign is passed through: unlike pointer y, stick y is
            // not flipped, so pushing a stick down gives a positive value, as in SDL.
            InputFeed::GamepadAxisMoved(e.caxis.which, *a, v);
            break;
        }
        case SDL_WINDOWEVENT:
            // Other window events, resizes among them, need no handling because screenOf reads the
            // sizes afresh.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InputFeed::FocusLost();
            break;
        default: break;
    }
}

}  // namespace engine
