#pragma once
// A level in miniature for the camera rig: a level manager with its two sensitivity sliders, the
// input component, a player (its controller switched off, so each test sets the flags the rig
// reads by hand) with a spine bone, and the rig with its camera and rest-pose children. Look
// input goes in through the device axes "Mouse X" / "Mouse Y" as scripted virtual axes.
#include <string>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Slider.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInputSystem.h"
#include "game/mission/GameManagerAndUI.h"
#include "support/LevelManagerParts.h"
#include "game/player/ThirdPersonController.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/Weapon.h"
#include "support/SceneFixture.h"

namespace test {

inline const char* kCamTestMap = R"({
  "buttons": {
    "Fire1": ["Mouse0"], "Fire2": ["Mouse1"], "Jump": ["Space"], "Run": ["LeftShift"], "Roll": ["Q"],
    "Crouch": ["C"], "Reload": ["R"], "Interact": ["E"], "Next": ["Tab"], "Previous": ["Alpha1"]
  },
  "axes": {
    "Horizontal": [{"type": "keys", "positive": ["D"], "negative": ["A"], "sensitivity": 3, "gravity": 3, "dead": 0.001}],
    "Vertical": [{"type": "keys", "positive": ["W"], "negative": ["S"], "sensitivity": 3, "gravity": 3, "dead": 0.001}],
    "Mouse X": [{"type": "mouse", "axis": "x", "sensitivity": 1}],
    "Mouse Y": [{"type": "mouse", "axis": "y", "sensitivity": 1}],
    "Crouch": [{"type": "keys", "positive": ["pad dpup"], "negative": ["pad dpdown"], "sensitivity": 1000, "gravity": 1000, "dead": 0.001}]
  }
})";

inline bool Near(const engine::Vector3& a, const engine::Vector3& b, float tol = 1e-4f) {
    return (a - b).magnitude() <= tol;
}

inline std::string Show(const engine::Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

class CamRigFixture : public SceneFixture {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    const engine::Vector3 kSpineAt{0, 1.5f, 0};

    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        engine::ModuleRegistry::InstallAll(config);
        engine::PhysicsSettings::ResetToDefaults();
        ASSERT_TRUE(engine::PhysicsSettings::Load());
        engine::InputScript::Stop();
        engine::Input::ResetState();
        ASSERT_TRUE(engine::Input::LoadMapFromText(kCamTestMap, "cam-test-input.json"));

        engine::GameObject* gm = Make("GameManager");
        game = gm->AddComponent<GameManagerAndUI>();
        touchSlider = Make("TouchSenstivity", gm->transform())->AddComponent<engine::Slider>();
        aimSlider = Make("AimCamSenstivity", gm->transform())->AddComponent<engine::Slider>();
        touchSlider->maxValue = aimSlider->maxValue = 10.f;
        touchSlider->SetValue(1.f);
        aimSlider->SetValue(1.f);
        game->touchSenstivity = touchSlider;
        game->aimCamSenstivity = aimSlider;
        game->camDistance = 1.f;
        game->xAdjust = 1.f;
        game->yAdjust = 1.f;
        game->motorY_adjstDriv = 1.f;
        test::GiveLevelManagerItsParts(*game);

        Make("InputSystem")->AddComponent<VelInputSystem>();

        engine::GameObject* body = Make("Player");
        body->SetTag("Player");
        player = body->AddComponent<ThirdPersonController>();
        player->SetEnabled(false);  // the rig only reads its fields; the tests write them
        spine = Make("Spine", body->transform())->transform();
        spine->SetPosition(kSpineAt);
        player->HumanoidSpine = spine;

        engine::GameObject* pivot = Make("CamPivot");
        pivot->transform()->SetPosition(kSpineAt);
        engine::GameObject* camObj = Make("Camera", pivot->transform());
        camera = camObj->AddComponent<engine::Camera>();
        camera->fieldOfView = 60.f;
        Make("CameraReset", pivot->transform());
        rig = pivot->AddComponent<CamPivotController>();
        rig->PlayerTarget = player;
        // The distance factor starts settled, so positions do not drift while a test looks.
        rig->ActualDistance = rig->Distance;
        log.Clear();
    }

    void TearDown() override {
        engine::InputScript::Stop();
        engine::Input::ResetState();
        SceneFixture::TearDown();
    }

    // Look input as the device reports it; held until changed.
    void Look(float mouseX, float mouseY) {
        engine::InputFeed::VirtualAxis("Mouse X", mouseX);
        engine::InputFeed::VirtualAxis("Mouse Y", mouseY);
    }

    engine::Transform& Cam() const { return *camera->transform(); }
    engine::Transform& Pivot() const { return *rig->transform(); }

    GameManagerAndUI* game = nullptr;
    engine::Slider* touchSlider = nullptr;
    engine::Slider* aimSlider = nullptr;
    ThirdPersonController* player = nullptr;
    engine::Transform* spine = nullptr;
    engine::Camera* camera = nullptr;
    CamPivotController* rig = nullptr;
};

}  // namespace test
