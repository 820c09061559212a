/*
 * Turns the input events queued for a frame into state that can be polled: held flags with their
 * previous values, mapped axis values and a list of touches. RunFrame levels out the last frame's
 * changes, applies events held back earlier and then the new ones, and last derives the mapped
 * buttons, axes and touch view from the raw state. A second change of the same key, button or
 * finger within a frame waits in carry_ for the next one, so a press and release that arrive
 * together are both seen. The per-button and per-axis arrays share their indices with the map, so
 * a new map has to come in through SetMap. EndFrame closes the frame by making prev equal held.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputRecorder.h"

namespace engine {
namespace {

// Lands exactly on the target once it is within one step, so it cannot overshoot and swing around
// it: 0.9 towards 1 with step 0.2 gives 1, not 1.1.
float moveTowards(float v, float target, float step) {
    if (std::fabs(target - v) <= step) return target;
    return v + (target > v ? step : -step);
}

bool isPress(InputEvent::Type t) {
    using T = InputEvent::Type;
    return t == T::KeyDown || t == T::MouseButtonDown || t == T::PadButtonDown || t == T::FingerDown || t == T::VirtualButtonDown;
}
// A canceled finger counts as a release. Moves are neither press nor release, and Defer relies on
// that to tell them from changes.
bool isRelease(InputEvent::Type t) {
    using T = InputEvent::Type;
    return t == T::KeyUp || t == T::MouseButtonUp || t == T::PadButtonUp || t == T::FingerUp || t == T::FingerCancel ||
           t == T::VirtualButtonUp;
}

// These checks guard the array indexing below. Key code 0 is refused, while mouse and pad codes
// start at 0.
bool validKey(int code) { return code > 0 && code < kKeyCodeCount; }
bool validMouse(int code) { return code >= 0 && code < kMouseButtonCount; }
bool validPadButton(int code) { return code >= 0 && code < kGamepadButtonCount; }
bool validPadAxis(int code) { return code >= 0 && code < kGamepadAxisCount; }

}  // namespace

InputState& InputState::Get() {
    static InputState s;
    return s;
}

// Sizes every derived array to the new map, since DeriveButtons and DeriveAxes index them without
// checks. Edges start blank, so a mapped button whose key stays held through the change goes from
// not held to held again on the next RunFrame. Smoothed key axes restart from 0.
void InputState::SetMap(InputMap m) {
    map = std::move(m);
    buttons.assign(map.buttons.size(), Edge{});
    axisValue.assign(map.axes.size(), 0.f);
    axisRaw.assign(map.axes.size(), 0.f);
    sourceValues_.assign(map.axes.size(), {});
    for (size_t i = 0; i < map.axes.size(); ++i) sourceValues_[i].assign(map.axes[i].sources.size(), 0.f);
    mouseAsTouch = map.mouseAsTouch;
    reportedNames.clear();
}

void InputState::Reset() {
    keys = {};
    mouse = {};
    padEdges_ = {};
    pads.clear();
    touches_.clear();
    touchView.clear();
    queue_.clear();
    carry_.clear();
    virtualButtons_.clear();
    virtualAxes_.clear();
    mousePosition = {};
    mouseDelta = {};
    scrollDelta = {};
    // With the position unknown again, the next move without its own delta counts as no movement
    // instead of a jump from the zeroed position.
    mouseKnown_ = false;
    anyDown = anyHeld = false;
    // The map survives a reset. Passing it through SetMap again blanks the derived arrays and puts
    // mouseAsTouch back to the map's setting.
    InputMap m = std::move(map);
    SetMap(std::move(m));
}

void InputState::BeginFrame() {
    for (auto& k : keys) k.prev = k.held;
    for (auto& m : mouse) m.prev = m.held;
    for (auto& b : buttons) b.prev = b.held;
    for (auto& p : padEdges_) p.prev = p.held;
    mouseDelta = {};
    scrollDelta = {};
    // Ended and canceled touches stay listed for the rest of the frame in which they finish, so
    // readers get to see the final phase; they leave here, at the start of the next one.
    std::erase_if(touches_, [](const TouchRecord& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        // Must follow the removal above, or finished touches would come back to life as stationary
        // ones.
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
        t.frameStart = t.touch.position;
    }
}

// Names the physical control an event belongs to, so RunFrame can keep that control's events in
// order. The colon keeps pad 1 button 12 (p1:12) apart from pad 11 button 2 (p11:2). Finger moves
// share the key of their down and up, so they wait along with them. An empty result means the
// event is applied at once and never held back.
std::string InputState::ControlKey(const InputEvent& e) const {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown: case T::KeyUp: return "k" + std::to_string(e.code);
        case T::MouseButtonDown: case T::MouseButtonUp: return "m" + std::to_string(e.code);
        case T::PadButtonDown: case T::PadButtonUp:
            return "p" + std::to_string(e.device) + ":" + std::to_string(e.code);
        case T::FingerDown: case T::FingerMove: case T::FingerUp: case T::FingerCancel:
            return "f" + std::to_string(e.device);
        case T::VirtualButtonDown: case T::VirtualButtonUp: return "v" + e.name;
        default: return {};
    }
}

// Tells whether applying the event now would change its control's held state. It reads the state
// as left by the events already applied this frame, so an auto-repeated key down gives false and
// does not use up the key's one change.
bool InputState::WouldToggle(const InputEvent& e) const {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown: return validKey(e.code) && !keys[static_cast<size_t>(e.code)].held;
        case T::KeyUp: return validKey(e.code) && keys[static_cast<size_t>(e.code)].held;
        case T::MouseButtonDown: return validMouse(e.code) && !mouse[static_cast<size_t>(e.code)].held;
        case T::MouseButtonUp: return validMouse(e.code) && mouse[static_cast<size_t>(e.code)].held;
        case T::PadButtonDown:
        case T::PadButtonUp: {
            auto it = pads.find(static_cast<int>(e.device));
            bool held = it != pads.end() && validPadButton(e.code) && it->second.buttons[static_cast<size_t>(e.code)];
            return e.type == T::PadButtonDown ? !held : held;
        }
        // A finger whose touch has finished but is still listed counts as up, so a new down for it
        // is a change.
        case T::FingerDown: {
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const TouchRecord& t) { return t.device == e.device; });
            return it == touches_.end() || it->touch.phase == TouchPhase::Ended || it->touch.phase == TouchPhase::Canceled;
        }
        case T::FingerUp:
        case T::FingerCancel: {
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const TouchRecord& t) { return t.device == e.device; });
            return it != touches_.end() && it->touch.phase != TouchPhase::Ended && it->touch.phase != TouchPhase::Canceled;
        }
        case T::VirtualButtonDown:
        case T::VirtualButtonUp: {
            auto it = virtualButtons_.find(e.name);
            bool held = it != virtualButtons_.end() && it->second;
            return e.type == T::VirtualButtonDown ? !held : held;
        }
        default: return false;
    }
}

// Skips finished touches that are still listed, so late moves and ends for them find nothing and
// are ignored.
InputState::TouchRecord* InputState::FindTouch(int64_t device) {
    for (auto& t : touches_)
        if (t.device == device && t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

void InputState::TouchDown(int64_t device, Vector2 pos) {
    if (FindTouch(device)) {  // a repeated down is a move
        TouchMove(device, pos);
        return;
    }
    // Lowest id not held by any touch still listed this frame (an Ended one keeps its id until
    // it leaves the list), as phones number their pointers.
    int id = 0;
    while (std::any_of(touches_.begin(), touches_.end(), [id](const TouchRecord& t) { return t.touch.fingerId == id; })) ++id;
    TouchRecord r;
    r.device = device;
    r.touch.fingerId = id;
    r.touch.position = pos;
    r.touch.phase = TouchPhase::Began;
    r.frameStart = pos;
    touches_.push_back(r);
}

void InputState::TouchMove(int64_t device, Vector2 pos) {
    TouchRecord* t = FindTouch(device);
    if (!t) return;
    t->touch.position = pos;
    // A touch that began this frame stays Began even when it moves at once, so the start is not
    // hidden; only the position is updated.
    if (t->touch.phase == TouchPhase::Stationary) t->touch.phase = TouchPhase::Moved;
}

void InputState::TouchEnd(int64_t device, Vector2 pos, bool canceled) {
    TouchRecord* t = FindTouch(device);
    if (!t) return;
    // A cancel carries no usable position, so the touch keeps its last one.
    if (!canceled) t->touch.position = pos;
    t->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void InputState::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp:
            if (validKey(e.code)) keys[static_cast<size_t>(e.code)].held = e.type == T::KeyDown;
            break;
        case T::MouseMove: {
            // Prefers the delta the event brings, otherwise takes the difference of positions. The
            // first position ever seen has nothing to compare with and gives zero: 500 then 510 on
            // x yields 0, then 10. Several moves in one frame add up.
            Vector2 d = e.hasDelta ? e.delta : (mouseKnown_ ? e.position - mousePosition : Vector2{});
            mouseDelta = mouseDelta + d;
            mousePosition = e.position;
            mouseKnown_ = true;
            if (mouseAsTouch && mouse[0].held) TouchMove(kMouseTouchDevice, mousePosition);
            break;
        }
        case T::MouseButtonDown:
        case T::MouseButtonUp: {
            if (!validMouse(e.code)) break;
            bool down = e.type == T::MouseButtonDown;
            bool was = mouse[static_cast<size_t>(e.code)].held;
            mouse[static_cast<size_t>(e.code)].held = down;
            // Only a real change of button 0 starts or ends the simulated touch, so a repeated up
            // or down leaves it alone. The touch starts at the last known mouse position.
            if (mouseAsTouch && e.code == 0 && was != down) {
                if (down) TouchDown(kMouseTouchDevice, mousePosition);
                else TouchEnd(kMouseTouchDevice, mousePosition, false);
            }
            break;
        }
        case T::MouseWheel: scrollDelta = scrollDelta + e.delta; break;
        case T::FingerDown: TouchDown(e.device, e.position); break;
        case T::FingerMove: TouchMove(e.device, e.position); break;
        case T::FingerUp: TouchEnd(e.device, e.position, false); break;
        case T::FingerCancel: TouchEnd(e.device, {}, true); break;
        // A repeated connect keeps the pad's current state, as try_emplace leaves an existing
        // entry untouched.
        case T::PadConnected: pads.try_emplace(static_cast<int>(e.device)); break;
        case T::PadDisconnected: pads.erase(static_cast<int>(e.device)); break;
        case T::PadButtonDown:
        case T::PadButtonUp:
            if (validPadButton(e.code))
                pads[static_cast<int>(e.device)].buttons[static_cast<size_t>(e.code)] = e.type == T::PadButtonDown;
            break;
        case T::PadAxis:
            // The finite check has to come first, because clamp lets NaN through. Writing by index
            // adds the pad if it is not listed yet.
            if (validPadAxis(e.code) && std::isfinite(e.value))
                pads[static_cast<int>(e.device)].axes[static_cast<size_t>(e.code)] = std::clamp(e.value, -1.f, 1.f);
            break;
        case T::VirtualButtonDown: virtualButtons_[e.name] = true; break;
        case T::VirtualButtonUp: virtualButtons_[e.name] = false; break;
        case T::VirtualAxis:
            if (std::isfinite(e.value)) virtualAxes_[e.name] = e.value;
            break;
        // Releases for keys let go while unfocused may not arrive, so everything physical is let
        // go here. Pads stay listed with blank state, and live touches are canceled, the simulated
        // mouse touch among them. Virtual buttons and axes keep their values.
        case T::FocusLost:
            for (auto& k : keys) k.held = false;
            for (auto& m : mouse) m.held = false;
            for (auto& [id, pad] : pads) pad = Pad{};
            for (auto& t : touches_)
                if (t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled)
                    t.touch.phase = TouchPhase::Canceled;
            break;
    }
}

bool InputState::PadButton(GamepadButton b) const {
    for (auto& [id, pad] : pads)
        if (pad.buttons[static_cast<size_t>(b)]) return true;
    return false;
}

// Picks the value furthest from zero over all pads and keeps its sign: 0.3 on one and -0.8 on
// another gives -0.8. With no pads the result is 0.
float InputState::PadAxis(GamepadAxis a) const {
    float best = 0;
    for (auto& [id, pad] : pads) {
        float v = pad.axes[static_cast<size_t>(a)];
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

bool InputState::ControlHeld(const InputControl& c) const {
    switch (c.kind) {
        case InputControl::Kind::Key: return validKey(c.code) && keys[static_cast<size_t>(c.code)].held;
        case InputControl::Kind::MouseButton: return validMouse(c.code) && mouse[static_cast<size_t>(c.code)].held;
        case InputControl::Kind::PadButton: return PadButton(static_cast<GamepadButton>(c.code));
        // Half an axis acts as a button. With a threshold of 0.5, a stick at -0.6 holds the
        // negative control but not the positive one.
        case InputControl::Kind::PadAxisPositive: return PadAxis(static_cast<GamepadAxis>(c.code)) >= map.padButtonThreshold;
        case InputControl::Kind::PadAxisNegative: return PadAxis(static_cast<GamepadAxis>(c.code)) <= -map.padButtonThreshold;
    }
    return false;
}

void InputState::DeriveButtons() {
    for (size_t i = 0; i < map.buttons.size(); ++i) {
        const auto& def = map.buttons[i];
        bool held = std::any_of(def.controls.begin(), def.controls.end(), [this](const InputControl& c) { return ControlHeld(c); });
        // A virtual button is matched by the mapped button's name and is asked only when no
        // physical control holds it, so either one is enough to keep it held.
        if (!held)
            if (auto it = virtualButtons_.find(def.name); it != virtualButtons_.end()) held = it->second;
        buttons[i].held = held;
    }
    // The edges merge all pads: pressing a button on a second pad while the first still holds it
    // is no new press. They must be filled in before the visits below read them.
    for (int b = 0; b < kGamepadButtonCount; ++b) padEdges_[static_cast<size_t>(b)].held = PadButton(static_cast<GamepadButton>(b));
    anyHeld = anyDown = false;
    auto visit = [this](const Edge& e) {
        anyHeld = anyHeld || e.held;
        anyDown = anyDown || e.down();
    };
    // Only keys, mouse and pad buttons count here; touches and virtual buttons do not set anyHeld
    // or anyDown. Key 0 is skipped because it is never a valid code.
    for (int k = 1; k < kKeyCodeCount; ++k) visit(keys[static_cast<size_t>(k)]);
    for (auto& m : mouse) visit(m);
    for (auto& p : padEdges_) visit(p);
}

// Works out each axis from its sources and keeps the strongest. Smoothed and raw winners are
// chosen separately and may come from different sources: a key that has ramped to 0.3 (raw 1)
// beside a stick at 0.5 gives value 0.5 and raw 1.
void InputState::DeriveAxes(float dt) {
    using Type = InputMap::AxisSource::Type;
    using MouseAxis = InputMap::AxisSource::MouseAxis;
    for (size_t i = 0; i < map.axes.size(); ++i) {
        const auto& axis = map.axes[i];
        float best = 0, bestRaw = 0;
        for (size_t j = 0; j < axis.sources.size(); ++j) {
            const auto& s = axis.sources[j];
            float value = 0, raw = 0;
            switch (s.type) {
                case Type::Keys: {
                    auto anyHeldOf = [this](const std::vector<InputControl>& cs) {
                        return std::any_of(cs.begin(), cs.end(), [this](const InputControl& c) { return ControlHeld(c); });
                    };
                    // Opposite keys held together cancel to 0, and the value then falls back by
                    // gravity as if neither were held.
                    float target = (anyHeldOf(s.positive) ? 1.f : 0.f) - (anyHeldOf(s.negative) ? 1.f : 0.f);
                    if (s.invert) target = -target;
                    float& v = sourceValues_[i][j];
                    if (target != 0) {
                        // Snap drops the old direction at once. From 0.6 with target -1 and a step
                        // of 0.3, the value becomes -0.3 with snap and 0.3 without.
                        if (s.snap && v * target < 0) v = 0;
                        v = moveTowards(v, target, s.sensitivity * dt);
                    } else {
                        v = moveTowards(v, 0, s.gravity * dt);
                    }
                    // The dead zone hides only the reported value. The stored one keeps ramping,
                    // otherwise small steps could never climb out of it.
                    value = std::fabs(v) < s.dead ? 0.f : v;
                    raw = target;
                    break;
                }
                case Type::Mouse: {
                    float m = s.mouseAxis == MouseAxis::X ? mouseDelta.x : s.mouseAxis == MouseAxis::Y ? mouseDelta.y : scrollDelta.y;
                    // Not scaled by dt, because the delta is already the distance covered this
                    // frame. The result is not limited to -1..1.
                    value = raw = m * s.sensitivity * (s.invert ? -1.f : 1.f);
                    break;
                }
                case Type::Gamepad: {
                    float v = PadAxis(s.padAxis);
                    float mag = std::fabs(v);
                    // The dead zone is cut out and the rest stretched, so the stick still reaches 1.
                    float shaped = mag < s.dead ? 0.f : std::copysign((mag - s.dead) / (1.f - s.dead), v);
                    // With a dead zone of 0.2, a stick at -0.6 is shaped to -(0.6 - 0.2) / 0.8 =
                    // -0.5 before sensitivity and inversion.
                    value = raw = shaped * s.sensitivity * (s.invert ? -1.f : 1.f);
                    break;
                }
            }
            if (std::fabs(value) > std::fabs(best)) best = value;
            if (std::fabs(raw) > std::fabs(bestRaw)) bestRaw = raw;
        }
        // A virtual axis competes with the mapped sources under the axis name, unsmoothed and the
        // same for value and raw.
        if (auto it = virtualAxes_.find(axis.name); it != virtualAxes_.end()) {
            if (std::fabs(it->second) > std::fabs(best)) best = it->second;
            if (std::fabs(it->second) > std::fabs(bestRaw)) bestRaw = it->second;
        }
        axisValue[i] = best;
        axisRaw[i] = bestRaw;
    }
}

void InputState::FinishTouches() {
    touchView.clear();
    for (auto& t : touches_) {
        // Movement is measured from where the touch stood at the start of the frame, so several
        // moves sum up to one delta. This needs frameStart from BeginFrame and all events applied.
        t.touch.deltaPosition = t.touch.phase == TouchPhase::Began ? Vector2{} : t.touch.position - t.frameStart;
        touchView.push_back(t.touch);
    }
}

// Holds an event of a control that already changed this frame back to the next one. A control
// toggled faster than frames come would make that backlog grow for ever, so it is kept short:
// a press and a release that cancel out are dropped (the end state is the same), a repeat of the
// same change is dropped, and a move replaces the move before it.
void InputState::Defer(InputEvent e, std::vector<size_t>& mine) {
    auto lastToggle = std::find_if(mine.rbegin(), mine.rend(), [&](size_t i) { return isPress(carry_[i].type) || isRelease(carry_[i].type); });
    int toggles = static_cast<int>(std::count_if(mine.begin(), mine.end(), [&](size_t i) { return isPress(carry_[i].type) || isRelease(carry_[i].type); }));
    if (isPress(e.type) || isRelease(e.type)) {
        if (lastToggle != mine.rend()) {
            InputEvent& prev = carry_[*lastToggle];
            if (isPress(prev.type) == isPress(e.type)) return;  // the same change again
            // With two changes waiting, the newest waiting one and this event undo each other. For
            // a key tapped quickly, down is applied, up and down wait, and the next up removes
            // that waiting down, leaving just the up.
            if (toggles >= 2) {
                // Only marked here: mine and the lists of other controls hold indices into carry_,
                // so erasing now would shift them. RunFrame removes marked events after its loop.
                prev.name = kDropped;
                mine.erase(std::next(lastToggle).base());
                return;
            }
        }
    } else if (!mine.empty() && carry_[mine.back()].type == e.type) {
        carry_[mine.back()] = std::move(e);
        return;
    }
    mine.push_back(carry_.size());
    carry_.push_back(std::move(e));
}

void InputState::RunFrame(float realDeltaSeconds) {
    BeginFrame();
    // Only new events are passed on; held-back ones went through here in the frame they arrived.
    InputRecorder::Pass(queue_);
    std::vector<InputEvent> events;
    // Held-back events go ahead of the new ones to keep their order. The swap also leaves carry_
    // empty, so indices stored in deferred this frame start from 0.
    events.swap(carry_);
    events.insert(events.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    std::set<std::string> toggled;
    std::map<std::string, std::vector<size_t>> deferred;  // control -> its events in carry_
    for (auto& e : events) {
        std::string key = ControlKey(e);
        if (!key.empty()) {
            auto d = deferred.find(key);
            // The first change of a control is let through and noted in toggled; the second opens
            // a deferred list. From then on every event of that control is held back, moves
            // included, so none overtakes the waiting change.
            if (d == deferred.end() && WouldToggle(e) && !toggled.insert(key).second) d = deferred.try_emplace(key).first;
            if (d != deferred.end()) {
                Defer(std::move(e), d->second);
                continue;
            }
        }
        Apply(e);
    }
    // Removed pairs leave holes; keep the order of what is left.
    std::erase_if(carry_, [](const InputEvent& e) { return e.name == kDropped; });
    // Buttons and axes are derived only after all events are in, so they see the final state of
    // the frame.
    DeriveButtons();
    DeriveAxes(realDeltaSeconds);
    FinishTouches();
}

// Levels prev with held so this frame's presses and releases are not seen again before the next
// RunFrame. Held states, axis values and touches stay readable.
void InputState::EndFrame() {
    for (auto& k : keys) k.prev = k.held;
    for (auto& m : mouse) m.prev = m.held;
    for (auto& b : buttons) b.prev = b.held;
    for (auto& p : padEdges_) p.prev = p.held;
    anyDown = false;
}

}  // namespace engine
