#pragma once
// The input module's inner state: device states, the event queue and the per-frame results the
// facade reads. Only the input module's own files include this.
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputMap.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputState {
public:
    struct Pad {
        std::array<bool, kGamepadButtonCount> buttons{};
        std::array<float, kGamepadAxisCount> axes{};
    };
    struct Edge {
        bool held = false;
        bool prev = false;  // held at the end of the previous frame
        bool down() const { return held && !prev; }
        bool up() const { return !held && prev; }
    };
    struct TouchRecord {
        int64_t device = 0;
        Touch touch;
        Vector2 frameStart;  // position when this frame began
    };

    static InputState& Get();

    void Enqueue(InputEvent e) { queue_.push_back(std::move(e)); }

    // Phase 1: applies the queued events and derives buttons, axes and touches for this frame.
    void RunFrame(float realDeltaSeconds);
    // Phase 9: one-frame states end.
    void EndFrame();
    void Reset();
    void SetMap(InputMap map);

    // Derived states the facade reads.
    std::array<Edge, kKeyCodeCount> keys;
    std::array<Edge, kMouseButtonCount> mouse;
    std::vector<Edge> buttons;        // by map index
    std::vector<float> axisValue;     // by map index
    std::vector<float> axisRaw;       // by map index
    std::vector<Touch> touchView;
    Vector2 mousePosition;
    Vector2 mouseDelta;
    Vector2 scrollDelta;
    bool mouseAsTouch = false;
    bool anyDown = false;
    bool anyHeld = false;

    InputMap map;
    std::map<int, Pad> pads;
    std::set<std::string, std::less<>> reportedNames;  // unknown names already diagnosed

private:
    void BeginFrame();
    void Apply(const InputEvent& e);
    void Defer(InputEvent e, std::vector<size_t>& mine);
    bool WouldToggle(const InputEvent& e) const;
    std::string ControlKey(const InputEvent& e) const;
    void DeriveButtons();
    void DeriveAxes(float dt);
    void FinishTouches();
    bool ControlHeld(const InputControl& c) const;
    float PadAxis(GamepadAxis a) const;
    bool PadButton(GamepadButton b) const;
    TouchRecord* FindTouch(int64_t device);
    void TouchDown(int64_t device, Vector2 pos);
    void TouchMove(int64_t device, Vector2 pos);
    void TouchEnd(int64_t device, Vector2 pos, bool canceled);

    std::vector<InputEvent> queue_;
    std::vector<InputEvent> carry_;  // events held back to the next frame
    std::vector<TouchRecord> touches_;
    std::array<Edge, kGamepadButtonCount> padEdges_;  // any pad
    std::map<std::string, bool, std::less<>> virtualButtons_;
    std::map<std::string, float, std::less<>> virtualAxes_;
    std::vector<std::vector<float>> sourceValues_;  // smoothed value per axis source
    bool mouseKnown_ = false;
};

// Marks a held-back event that a later one cancelled (never a valid button name: it has a NUL).
inline const std::string kDropped = std::string("\0dropped", 8);

// The device id the left mouse button's touch uses (real finger ids are never this value).
inline constexpr int64_t kMouseTouchDevice = INT64_MIN;

}  // namespace engine
