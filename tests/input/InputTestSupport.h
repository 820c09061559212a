#pragma once
// A scene with the input module installed and a probe that records, inside each frame's Update,
// what the facade reports (the one-frame states are gone once the frame has ended).
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneModule.h"
#include "support/SceneFixture.h"

namespace test {

struct ButtonFrame {
    bool down = false, held = false, up = false;
    friend bool operator==(const ButtonFrame&, const ButtonFrame&) = default;
};

inline std::string Show(const ButtonFrame& f) {
    return std::string(f.down ? "D" : "-") + (f.held ? "H" : "-") + (f.up ? "U" : "-");
}

// Calls a sampler in its Update each frame.
class InputProbe : public engine::Component {
public:
    std::function<void()> sample;
    void Update() override {
        if (sample) sample();
    }
};

// A small map of our own, so the tests do not follow every edit of content/input.json.
inline const char* kTestMap = R"({
  "buttons": {
    "Jump": ["Space", "pad a"],
    "Fire1": ["Mouse0", "LeftControl"],
    "Run": ["LeftShift", "RightShift"],
    "Throttle": ["pad righttrigger", "pad lefty-"]
  },
  "axes": {
    "Horizontal": [
      {"type": "keys", "positive": ["D"], "negative": ["A"], "sensitivity": 3, "gravity": 3, "dead": 0.001, "snap": true},
      {"type": "gamepad", "axis": "leftx", "dead": 0.19}
    ],
    "Slow": [{"type": "keys", "positive": ["W"], "negative": ["S"], "sensitivity": 1.5, "gravity": 6, "dead": 0.1}],
    "Vertical": [{"type": "gamepad", "axis": "lefty", "dead": 0.2, "invert": true}],
    "Mouse X": [{"type": "mouse", "axis": "x", "sensitivity": 0.1}],
    "Mouse Y": [{"type": "mouse", "axis": "y", "sensitivity": 0.1}],
    "Mouse ScrollWheel": [{"type": "mouse", "axis": "wheel", "sensitivity": 0.1}]
  }
})";

class InputFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        engine::ModuleRegistry::InstallAll(config);
        engine::InputScript::Stop();
        engine::Input::ResetState();
        ASSERT_TRUE(engine::Input::LoadMapFromText(kTestMap, "test-input.json"));
        probe = Make("probe")->AddComponent<InputProbe>();
        log.Clear();
    }
    void TearDown() override {
        engine::InputScript::Stop();
        engine::Input::ResetState();
        SceneFixture::TearDown();
    }

    InputProbe* probe = nullptr;
};

}  // namespace test
