/*
 * Answers input queries by reading the single shared InputState; apart from settings, map loading
 * and reset, these calls don't change device state. A named query first resolves the name or id to
 * an index through the current map, then uses that index in the state's button or axis arrays, so
 * map and arrays must stay in step. Keys and mouse buttons skip the map and index their arrays
 * directly. Failed lookups turn into false or 0, so callers need no error handling.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputState.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

InputState& S() { return InputState::Get(); }

// Unknown names are a scene or code fault worth one line, not one per frame.
void reportUnknown(const char* what, std::string_view name) {
    // The kind is part of the key, so a button and an axis sharing an unknown name are each
    // reported. insert().second is false for a key already present, which silences repeats.
    std::string key = std::string(what) + ":" + std::string(name);
    if (!S().reportedNames.insert(key).second) return;
    Diag::Error(std::string("Input: ") + what + " '" + std::string(name) + "' is not in the input map");
}

// Returns null for an unknown name, which the public queries below turn into false. The index is
// not checked against the size of buttons, so that array needs an entry for each button in the
// map.
const InputState::Edge* button(std::string_view name) {
    int i = S().map.FindButton(name);
    if (i < 0) {
        reportUnknown("button", name);
        return nullptr;
    }
    return &S().buttons[static_cast<size_t>(i)];
}

// Only the number is known here, so the diagnostic shows the id and not the name it was made from.
const InputState::Edge* buttonById(int id) {
    int i = S().map.FindButtonById(id);
    if (i < 0) {
        reportUnknown("button id", std::to_string(id));
        return nullptr;
    }
    return &S().buttons[static_cast<size_t>(i)];
}

int axisById(int id) {
    int i = S().map.FindAxisById(id);
    if (i < 0) reportUnknown("axis id", std::to_string(id));
    return i;
}

int axis(std::string_view name) {
    int i = S().map.FindAxis(name);
    if (i < 0) reportUnknown("axis", name);
    return i;
}

const InputState::Edge* key(KeyCode k) {
    int i = static_cast<int>(k);
    // Value 0 is rejected along with negative and too large ones, so the first slot of keys is
    // never read. No diagnostic is given.
    if (i <= 0 || i >= kKeyCodeCount) return nullptr;
    return &S().keys[static_cast<size_t>(i)];
}

const InputState::Edge* mouseButton(int b) {
    if (b < 0 || b >= kMouseButtonCount) return nullptr;
    return &S().mouse[static_cast<size_t>(b)];
}

}  // namespace

// The null test must come before the read of e, since an unknown name yields no edge.
bool Input::GetButton(std::string_view n) { auto* e = button(n); return e && e->held; }
bool Input::GetButtonDown(std::string_view n) { auto* e = button(n); return e && e->down(); }
bool Input::GetButtonUp(std::string_view n) { auto* e = button(n); return e && e->up(); }

// Smoothed and raw values sit in two arrays sharing one index, so GetAxis and GetAxisRaw differ
// only in which array they read.
float Input::GetAxis(std::string_view n) {
    int i = axis(n);
    return i < 0 ? 0.f : S().axisValue[static_cast<size_t>(i)];
}
float Input::GetAxisRaw(std::string_view n) {
    int i = axis(n);
    return i < 0 ? 0.f : S().axisRaw[static_cast<size_t>(i)];
}

bool Input::GetButton(int id) { auto* e = buttonById(id); return e && e->held; }
bool Input::GetButtonDown(int id) { auto* e = buttonById(id); return e && e->down(); }
bool Input::GetButtonUp(int id) { auto* e = buttonById(id); return e && e->up(); }
float Input::GetAxis(int id) {
    int i = axisById(id);
    return i < 0 ? 0.f : S().axisValue[static_cast<size_t>(i)];
}
float Input::GetAxisRaw(int id) {
    int i = axisById(id);
    return i < 0 ? 0.f : S().axisRaw[static_cast<size_t>(i)];
}

bool Input::GetKey(KeyCode k) { auto* e = key(k); return e && e->held; }
bool Input::GetKeyDown(KeyCode k) { auto* e = key(k); return e && e->down(); }
bool Input::GetKeyUp(KeyCode k) { auto* e = key(k); return e && e->up(); }
bool Input::anyKey() { return S().anyHeld; }
bool Input::anyKeyDown() { return S().anyDown; }

bool Input::GetMouseButton(int b) { auto* e = mouseButton(b); return e && e->held; }
bool Input::GetMouseButtonDown(int b) { auto* e = mouseButton(b); return e && e->down(); }
bool Input::GetMouseButtonUp(int b) { auto* e = mouseButton(b); return e && e->up(); }
Vector2 Input::mousePosition() { return S().mousePosition; }
Vector2 Input::mouseDelta() { return S().mouseDelta; }
Vector2 Input::mouseScrollDelta() { return S().scrollDelta; }

int Input::touchCount() { return static_cast<int>(S().touchView.size()); }
const std::vector<Touch>& Input::touches() { return S().touchView; }
Touch Input::GetTouch(int index) {
    // Checked before the cast to size_t, where -1 would become a huge index.
    if (index < 0 || index >= touchCount()) {
        Diag::Error("Input::GetTouch: index " + std::to_string(index) + " out of range (touchCount " +
                    std::to_string(touchCount()) + ")");
        return Touch{};
    }
    return S().touchView[static_cast<size_t>(index)];
}
bool Input::mouseAsTouch() { return S().mouseAsTouch; }
void Input::SetMouseAsTouch(bool on) { S().mouseAsTouch = on; }

int Input::gamepadCount() {
    int n = 0;
    // Entries with a negative id are kept in pads but not counted, so this can be less than
    // pads.size().
    for (auto& [id, pad] : S().pads)
        if (id >= 0) ++n;
    return n;
}

// Reads the text and hands it to LoadMapFromText, with the path serving as the file name in
// diagnostics. A read failure returns before the current map is touched.
bool Input::LoadMap(const std::string& contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    if (!text) {
        Diag::Error("Input: cannot read the input map '" + contentPath + "': " + error);
        return false;
    }
    return LoadMapFromText(*text, contentPath);
}

bool Input::LoadMapFromText(std::string_view json, const std::string& fileName) {
    // Parsing fills a local map, and SetMap runs only on success, so a half-parsed map never
    // replaces the one in use.
    InputMap parsed;
    if (!InputMap::Parse(json, fileName, parsed)) return false;
    S().SetMap(std::move(parsed));
    return true;
}

const InputMap& Input::map() { return S().map; }
// Asks the map directly instead of going through button(), so probing for an optional name logs
// nothing and doesn't mark it as reported.
bool Input::HasButton(std::string_view name) { return S().map.FindButton(name) >= 0; }
bool Input::HasAxis(std::string_view name) { return S().map.FindAxis(name) >= 0; }
void Input::ResetState() { S().Reset(); }

}  // namespace engine
