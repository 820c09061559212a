#pragma once
// A shipped level played by a small route bot through the player's own input: the stick pushed
// toward the next waypoint in the camera's frame with the run button held, as a thumb steers,
// and the results page's buttons tapped by finger where they are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInput.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/CommonActions.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game_mission/LevelFixture.h"
#include "support/ShippedGame.h"

namespace test {

class LevelRouteFixture : public SceneFixture {
protected:
    static constexpr float kStep = 0.02f;  // s per frame: one physics step each
    static constexpr int kFinger = 3;

    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        config.windowWidth = 1280;
        config.windowHeight = 720;
        config.dataDir = (MissionTemp() / "data").string();
        config.options["ads"] = "nofill";  // no advert covers the results page the bot taps
        InstallShippedGame(config);
        if (HasFatalFailure()) return;
        MenuHolder::playrConter = 0;
        MenuHolder::isFromNext = 0;
        engine::InputScript::Stop();
        engine::Input::ResetState();
        engine::EventSystem::Get().Reset();
        engine::EventSystem::Get().SetPointerSource(nullptr);
        VelInput::InputButtons.reset();
        log.Clear();
    }
    void TearDown() override {
        VelInput::InputButtons.reset();
        engine::InputScript::Stop();
        engine::Input::ResetState();
        engine::EventSystem::Get().Reset();
        UninstallShippedGame(MissionTemp());
        SceneFixture::TearDown();
    }

    bool LoadLevel(const std::string& name) {
        if (!engine::SceneManager::LoadSceneNow(std::string_view(name))) return false;
        scene = engine::SceneManager::GetActiveScene();
        Frames(1);
        game = GameManagerAndUI::Instance();
        story = CommonActions::Instance();
        return game && story && game->PlayerCharacter;
    }

    void Frames(int n) { Step(n, kStep); }
    engine::GameObject* Find(const std::string& path) const { return scene->FindByPath(path); }
    ThirdPersonController* Player() const { return game->PlayerCharacter.get(); }
    engine::Vector3 At() const { return Player()->transform()->position(); }
    int Page() const { return GameManagerAndUI::pagesConter; }

    // The stick toward a world point, in the camera's frame, run held.
    void Push(const engine::Vector3& toward) {
        const engine::Vector3 at = At();
        engine::Vector3 to(toward.x - at.x, 0, toward.z - at.z);
        to = to.normalized();
        const float yaw = FindObjectOfTypeRig()->transform()->eulerAngles().y * engine::Mathf::Deg2Rad;
        engine::InputFeed::VirtualAxis("Horizontal", to.x * std::cos(yaw) - to.z * std::sin(yaw));
        engine::InputFeed::VirtualAxis("Vertical", to.x * std::sin(yaw) + to.z * std::cos(yaw));
    }
    void LetGo() {
        engine::InputFeed::VirtualAxis("Horizontal", 0);
        engine::InputFeed::VirtualAxis("Vertical", 0);
    }
    CamPivotController* FindObjectOfTypeRig() const { return engine::FindObjectOfType<CamPivotController>(); }

    // Walks through the waypoints (x, z), each reached within 0.8 m; false with where the player
    // stopped when one takes longer than the time allowed.
    bool WalkTo(const std::vector<engine::Vector2>& points, float secondsEach = 40.f) {
        engine::InputFeed::VirtualButtonDown("Run");
        for (const engine::Vector2& p : points) {
            const engine::Vector3 goal(p.x, 0, p.y);
            int frames = 0;
            while (true) {
                const engine::Vector3 at = At();
                if (std::hypot(goal.x - at.x, goal.z - at.z) < 0.8f) break;
                if (++frames > secondsEach / kStep) {
                    stuck << "stuck on the way to (" << p.x << ", " << p.y << ") at (" << at.x << ", " << at.z << ")";
                    LetGo();
                    engine::InputFeed::VirtualButtonUp("Run");
                    return false;
                }
                Push(goal);
                Frames(1);
            }
        }
        LetGo();
        engine::InputFeed::VirtualButtonUp("Run");
        return true;
    }

    // Walks into the current target until the chain moves on.
    bool Reach(int target, float seconds = 20.f) {
        const int before = CommonActions::objConter;
        engine::GameObject* goal = story->allObjectives[target].get();
        engine::InputFeed::VirtualButtonDown("Run");
        for (int f = 0; f < seconds / kStep && CommonActions::objConter == before; ++f) {
            Push(goal->transform()->position());
            Frames(1);
        }
        LetGo();
        engine::InputFeed::VirtualButtonUp("Run");
        if (CommonActions::objConter != before + 1)
            stuck << "target " << target << " not reached; the player stopped at (" << At().x << ", " << At().z << ")";
        return CommonActions::objConter == before + 1;
    }

    // A finger taps the middle of an object as it is drawn.
    void Tap(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on the screen";
        const engine::Vector2 at = engine::RectTransform::Of(go)->GetScreenRect().center();
        engine::InputFeed::FingerDown(kFinger, at);
        Frames(2);
        engine::InputFeed::FingerUp(kFinger, at);
        Frames(2);
    }

    // Waits for a page (false when it does not come within the time).
    bool WaitForPage(int page, float seconds) {
        for (int f = 0; f < seconds / kStep && Page() != page; ++f) Frames(1);
        return Page() == page;
    }

    // After a checkpoint clear: the results page, then the player taps CONTINUE.
    void ContinueFromResults() {
        ASSERT_TRUE(WaitForPage(3, 4.f)) << "page " << Page();
        Frames(30);  // the advert's loading panel, as a player waits it out
        Tap("GameManager/HUD Canvas/Page3 Results/Panel/ContinueButton");
        ASSERT_EQ(Page(), 1);
    }

    GameManagerAndUI* game = nullptr;
    CommonActions* story = nullptr;
    std::ostringstream stuck;
};

}  // namespace test
