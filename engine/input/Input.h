#pragma once
// The input facade game code reads: named buttons and axes from the input map, raw keys, the
// mouse and the current touches. The state changes once per frame, in the input step of phase 1
// (after the platform has pumped its events, before the UI dispatches pointers); "down" and
// "up" hold for exactly that one frame, until the end-of-frame step clears them.
//
// Screen positions are pixels with the origin at the bottom-left corner of the screen, y up.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/input/InputHash.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputMap;

class Input {
public:
    // Named buttons of the map (went down this frame / held / released this frame). A name the
    // map lacks reads false, with one diagnostic per name.
    static bool GetButton(std::string_view buttonName);
    static bool GetButtonDown(std::string_view buttonName);
    static bool GetButtonUp(std::string_view buttonName);
    // Named axes: smoothed (key sensitivity and gravity) and raw (-1, 0, 1 for keys). Unknown: 0.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    // The same by the id of the name (StringToHash), for code that asks every frame.
    static int StringToHash(std::string_view name) { return InputStringToHash(name); }
    static bool GetButton(int buttonId);
    static bool GetButtonDown(int buttonId);
    static bool GetButtonUp(int buttonId);
    static float GetAxis(int axisId);
    static float GetAxisRaw(int axisId);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();      // any key, mouse button or pad button held
    static bool anyKeyDown();  // any of them went down this frame

    static bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();     // px
    static Vector2 mouseDelta();        // px moved this frame, y up
    static Vector2 mouseScrollDelta();  // wheel notches this frame, y > 0 away from the user

    // Current touches in the order they came down; an ended touch stays for its Ended frame.
    static int touchCount();
    static Touch GetTouch(int index);  // out of range: a diagnostic and an Ended touch with id -1
    static const std::vector<Touch>& touches();
    // A touch screen is connected (a trackpad does not count). False without a window.
    static bool touchSupported();
    // The left mouse button acting as one touch (desktop play of the touch layout).
    static bool mouseAsTouch();
    static void SetMouseAsTouch(bool on);

    static int gamepadCount();

    // The map: content path (content/input.json by default) or text. On failure the previous
    // map stays and the diagnostics name the file and the key.
    static bool LoadMap(const std::string& contentPath = "input.json");
    static bool LoadMapFromText(std::string_view json, const std::string& fileName);
    static const InputMap& map();
    static bool HasButton(std::string_view name);
    static bool HasAxis(std::string_view name);

    // Forgets every device state and queued event (keeps the map): tests and scene-free runs.
    static void ResetState();

    // Phase-1 priority of the input step; the platform pump runs below it, pointer dispatch above.
    static constexpr int kEventsPriority = -100;
};

}  // namespace engine
