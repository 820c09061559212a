#pragma once
// The map the input fuzzers run against: a button and an axis of every control kind, so scripts
// and devices reach each path, and names that exist for the fuzzers to find.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneModule.h"
inline constexpr const char* kFuzzInputMap = R"({
  "buttons": {
    "Jump": ["Space", "pad a"],
    "Fire1": ["Mouse0", "LeftControl"],
    "Throttle": ["pad righttrigger", "pad lefty-"]
  },
  "axes": {
    "Horizontal": [
      {"type": "keys", "positive": ["D"], "negative": ["A"], "sensitivity": 3, "gravity": 3, "dead": 0.001, "snap": true},
      {"type": "gamepad", "axis": "leftx", "dead": 0.19}
    ],
    "Vertical": [{"type": "gamepad", "axis": "lefty", "dead": 0.2, "invert": true}],
    "Mouse X": [{"type": "mouse", "axis": "x", "sensitivity": 0.1}],
    "Mouse ScrollWheel": [{"type": "mouse", "axis": "wheel", "sensitivity": 0.1}]
  }
})";

inline constexpr const char* kFuzzButtons[] = {"Jump", "Fire1", "Throttle", "Run"};
inline constexpr const char* kFuzzAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse ScrollWheel"};

// Each input starts from the same world: the engine installed once, an empty scene, no control
// held and the map above in use.
inline void ResetFuzzInputWorld() {
    static bool ready = [] {
        engine::LogRouter::SetEchoToStderr(false);
        engine::EngineConfig config;
        config.headless = true;
        engine::ModuleRegistry::InstallAll(config);
        return true;
    }();
    (void)ready;
    engine::FrameLoop::ResetForTests();
    engine::SceneManager::CreateEmptyScene("fuzz");
    engine::Input::ResetState();
    engine::Input::LoadMapFromText(kFuzzInputMap, "fuzz-input.json");
}
