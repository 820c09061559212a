#pragma once
// A level's touch layout built in code on a 1920x1080 screen canvas: the full-screen look field
// "Touch", the sixteen named buttons (the fire button with its own look field), the movement
// stick, and a stand-in level manager handed to VelInputSystem through its level hooks. Fingers
// go through InputFeed, so the UI event system sees them by finger id exactly as on a phone.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "game/input/ButtonVirtual.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/MobileHUDAnimation.h"
#include "game/input/Touchfield.h"
#include "game/input/VelInput.h"
#include "game/input/VelInputSystem.h"
#include "support/SceneFixture.h"

namespace test {

// The level manager and player flags as the gathering sees them.
class FakeLevel : public engine::Component {
public:
    VelInputLevel state;
};

// Every device name the facade reads; the tests drive them as virtual buttons and axes.
inline const char* kDeviceMap = R"({
  "buttons": {
    "Fire1": ["Mouse0"], "Fire2": ["Mouse1"], "Jump": ["Space"], "Run": ["LeftShift"], "Roll": ["Q"],
    "Crouch": ["C"], "Reload": ["R"], "Interact": ["E"], "Next": ["Tab"], "Previous": ["Alpha1"]
  },
  "axes": {
    "Horizontal": [{"type": "keys", "positive": ["D"], "negative": ["A"], "sensitivity": 3, "gravity": 3, "dead": 0.001}],
    "Vertical": [{"type": "keys", "positive": ["W"], "negative": ["S"], "sensitivity": 3, "gravity": 3, "dead": 0.001}],
    "Mouse X": [{"type": "mouse", "axis": "x", "sensitivity": 0.1}],
    "Mouse Y": [{"type": "mouse", "axis": "y", "sensitivity": 0.1}],
    "Crouch": [{"type": "keys", "positive": ["PageUp"], "negative": ["PageDown"], "sensitivity": 1000, "gravity": 1000, "dead": 0.001}]
  }
})";

// The button objects of the layout in the gathering's lookup order.
inline const std::vector<std::string> kButtonNames = {
    "ShotButton",   "AimingButton", "JumpButton",    "RightRunButton", "RollButton",   "CrouchButton",
    "ReloadButton", "WeaponButton", "VehicleButton", "PreviousWeaponButton", "NextWeaponButton",
    "RightButton",  "LeftButton",   "ForwardButton", "BackButton",     "BrakeButton"};

class TouchLayoutFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        engine::ModuleRegistry::InstallAll(config);
        engine::InputScript::Stop();
        engine::Input::ResetState();
        ASSERT_TRUE(engine::Input::LoadMapFromText(kDeviceMap, "game-input-test.json"));
        engine::Display::ResetForTests();
        engine::Display::ClearScreenSize();
        engine::Display::SetOutputSize(1920, 1080);
        engine::EventSystem::Get().Reset();
        engine::EventSystem::Get().SetPointerSource(nullptr);
        VelInput::InputButtons.reset();
        savedFind_ = VelInputSystem::FindLevelManager;
        savedRead_ = VelInputSystem::ReadLevelManager;
        VelInputSystem::FindLevelManager = [] { return static_cast<engine::Component*>(engine::FindObjectOfType<FakeLevel>()); };
        VelInputSystem::ReadLevelManager = [](const engine::Component& game, VelInputLevel& out) {
            out = static_cast<const FakeLevel&>(game).state;
        };
        log.Clear();
    }
    void TearDown() override {
        VelInputSystem::FindLevelManager = savedFind_;
        VelInputSystem::ReadLevelManager = savedRead_;
        VelInput::InputButtons.reset();
        engine::EventSystem::Get().SetPointerSource(nullptr);
        engine::EventSystem::Get().Reset();
        engine::InputScript::Stop();
        engine::Input::ResetState();
        SceneFixture::TearDown();
        engine::Display::ResetForTests();
    }

    // The whole layout, then the level manager, then the gathering component (it looks the
    // controls up when it wakes). skip: object names left out of the layout.
    void BuildLevel(bool mobile, const std::vector<std::string>& skip = {}) {
        auto skipped = [&](const std::string& n) { return std::find(skip.begin(), skip.end(), n) != skip.end(); };
        canvas = Make("Canvas");
        engine::RectTransform::Of(canvas);
        canvas->AddComponent<engine::Canvas>();

        if (!skipped("Touch")) {
            auto* rt = Rect("Touch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
            rt->gameObject()->AddComponent<engine::Image>();
            objects["Touch"] = rt->gameObject();
            lookField = rt->gameObject()->AddComponent<Touchfield>();
        }
        if (!skipped("Joystick")) {
            auto* stickRect = Rect("Joystick", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-700, -300}, {300, 300});
            GameObject* stickObject = stickRect->gameObject();
            stickObject->AddComponent<engine::Image>();
            objects["Joystick"] = stickObject;
            // The base's reference point at its lower-right corner, covering the stick's area.
            auto* back = Rect("Background", stickObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {150, -150}, {300, 300});
            background = back->gameObject()->AddComponent<engine::Image>();
            auto* knobRect = Rect("Knob", back->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
            knob = knobRect->gameObject()->AddComponent<engine::Image>();
            stick = stickObject->AddComponent<JoystickVirtual>();
            stick->BackgroundImage = background;
            stick->JoystickImage = knob;
        }
        for (size_t i = 0; i < kButtonNames.size(); ++i) {
            const std::string& name = kButtonNames[i];
            if (skipped(name)) continue;
            const float x = 300.f + 130.f * static_cast<float>(i % 4);
            const float y = -350.f + 130.f * static_cast<float>(i / 4);
            auto* rt = Rect(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {110, 110});
            rt->gameObject()->AddComponent<engine::Image>();
            buttons[name] = rt->gameObject()->AddComponent<ButtonVirtual>();
            objects[name] = rt->gameObject();
            if (name == "ShotButton") shotField = rt->gameObject()->AddComponent<Touchfield>();
        }
        level = Make("GameManager")->AddComponent<FakeLevel>();
        level->state.IsMobile = mobile;
        system = Make("InputSystem")->AddComponent<VelInputSystem>();
    }

    // A fresh scene, device state and pointer state, then the layout again (tables of cases).
    void Rebuild(bool mobile, const std::vector<std::string>& skip = {}) {
        engine::FrameLoop::ResetForTests();
        scene = engine::SceneManager::CreateEmptyScene("test");
        engine::Input::ResetState();
        engine::EventSystem::Get().Reset();
        VelInput::InputButtons.reset();
        objects.clear();
        buttons.clear();
        stick = nullptr, background = nullptr, knob = nullptr, lookField = nullptr, shotField = nullptr;
        BuildLevel(mobile, skip);
    }

    engine::RectTransform* Rect(const std::string& name, engine::GameObject* parent, engine::Vector2 anchorMin,
                                engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 pos,
                                engine::Vector2 size) {
        engine::GameObject* go = Make(name, parent->transform());
        auto* rt = engine::RectTransform::Of(go);
        rt->anchorMin = anchorMin, rt->anchorMax = anchorMax, rt->pivot = pivot;
        rt->anchoredPosition = pos, rt->sizeDelta = size;
        return rt;
    }

    // The centre of a named control on screen (px).
    engine::Vector2 Centre(const std::string& name) {
        return engine::RectTransform::Of(objects.at(name))->GetScreenRect().center();
    }
    // A point of the stick's area: (-1..1, -1..1) from its centre to its edges.
    engine::Vector2 StickPoint(float u, float v) {
        return Centre("Joystick") + engine::Vector2(u * 150.f, v * 150.f);
    }

    // Fingers by a device id of the test's choosing (the input state gives each a finger id).
    void Down(int finger, engine::Vector2 p) { engine::InputFeed::FingerDown(finger, p); }
    void Move(int finger, engine::Vector2 p) { engine::InputFeed::FingerMove(finger, p); }
    void Up(int finger, engine::Vector2 p) { engine::InputFeed::FingerUp(finger, p); }
    void Press(int finger, const std::string& control) { Down(finger, Centre(control)); }
    void Lift(int finger, const std::string& control) { Up(finger, Centre(control)); }

    using GameObject = engine::GameObject;
    GameObject* canvas = nullptr;
    std::map<std::string, GameObject*> objects;
    std::map<std::string, ButtonVirtual*> buttons;
    JoystickVirtual* stick = nullptr;
    engine::Image* background = nullptr;
    engine::Image* knob = nullptr;
    Touchfield* lookField = nullptr;
    Touchfield* shotField = nullptr;
    FakeLevel* level = nullptr;
    VelInputSystem* system = nullptr;

private:
    // Whatever the level manager's module installed, put back after the test.
    VelInputSystem::FindLevelManagerFn savedFind_ = nullptr;
    VelInputSystem::ReadLevelFn savedRead_ = nullptr;
};

}  // namespace test
