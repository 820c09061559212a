/*
 * Builds a throwaway level on disk and drives it step by step, so that mission tests can set a
 * state, run a few frames and read the HUD. SetUp brings up a headless engine with an empty store
 * and zeroed statics; LoadLevel then writes the scenes, loads the level and fills scene and game,
 * which the lookup helpers read, so they work only after it has succeeded. TearDown undoes all of
 * this, because the cases of one process share the engine's static state.
 */
#pragma once
// A small level as scene data: the level manager with nine pages, the HUD texts, bars, sliders
// and buttons it writes, three players (one per shop character), five guns, an enemy parent and
// the camera rig, loaded by build index behind a one-object menu scene at index 0. The store is
// the in-memory one unless a test opens a folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Reachability.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CamPivotController.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"
#include "support/SceneFixture.h"

namespace test {

// One folder per test process: the suite runs tests side by side, and each writes its scenes
// and its store.
inline std::filesystem::path MissionTemp() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    return std::filesystem::path(base ? base : "/tmp") / ("mission-" + std::to_string(getpid()));
}

inline std::filesystem::path MissionContent() {
    std::filesystem::path root = MissionTemp() / "content";
    // The folders are made at each call, because TearDown removes the whole tree after each case.
    std::filesystem::create_directories(root / "scenes");
    // The static's initializer runs once per process, so the root is registered a single time; it
    // stays good because later cases make the same path again.
    static bool added = (engine::Content::AddRoot(root.string()), true);
    (void)added;
    return root;
}

// The level's scene data; %COUNTDOWN% is replaced by the countdown in seconds.
inline const char* kLevelJson = R"({"name": "mission_level", "objects": [
  {"name": "GameManager", "components": [{"type": "GameManagerAndUI", "fields": {
     "canvsPages": ["Pages/P0", "Pages/P1", "Pages/P2", "Pages/P3", "Pages/P4", "Pages/P5", "Pages/P6", "Pages/P7", "Pages/P8"],
     "mainPlayers": ["Player0", "Player1", "Player2"],
     "weapons": ["Guns/G0", "Guns/G1", "Guns/G2", "Guns/G3", "Guns/G4"],
     "enmiesOnly": "Enemies", "loadingBar": "HUD/Bar", "watchVidBtn": "HUD/Watch",
     "touchSenstivity": "HUD/Touch", "aimCamSenstivity": "HUD/Aim", "SoundSlider": "HUD/Sound",
     "countTimer": %COUNTDOWN%, "displayTime": "HUD/Time", "camPivCntrolr": "Rig",
     "intAdBtn": "HUD/IntAd", "rewIntAdBtn": "HUD/RewAd", "adLoadindScrn": "HUD/AdLoading", "nativAd": "HUD/Native",
     "HiddenAllUiWhenDie": true, "ShowInteractText": true, "InteractText": "HUD/Interact",
     "ScaleCrosshairWithPrecision": true, "HiddenWhenDriving": true, "Crosshair": "HUD/Crosshair", "Scope": "HUD/Scope",
     "DisplayWeaponInformation": true, "WeaponName": "HUD/WeaponName", "BulletsCount": "HUD/Bullets",
     "DisplayHeatlhBar": true, "HealthBar": "HUD/Health", "fillSpeed": 0.01}}]},
  {"name": "Pages", "children": [
     {"name": "P0", "active": false}, {"name": "P1"}, {"name": "P2", "active": false}, {"name": "P3", "active": false},
     {"name": "P4", "active": false}, {"name": "P5", "active": false}, {"name": "P6", "active": false},
     {"name": "P7", "active": false}, {"name": "P8", "active": false}]},
  {"name": "HUD", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
     {"name": "Time", "components": [{"type": "Text"}]},
     {"name": "Bar", "components": [{"type": "Image", "fields": {"type": "Filled"}}]},
     {"name": "Health", "components": [{"type": "Image", "fields": {"type": "Filled"}}]},
     {"name": "Watch", "components": [{"type": "Image"}, {"type": "Button", "fields": {"interactable": false}},
        {"type": "Animation", "fields": {"clips": ["prefabs/hud/watch_video.clip.json"], "playAutomatically": false}}]},
     {"name": "Touch", "components": [{"type": "Slider", "fields": {"minValue": 0.05, "maxValue": 1, "value": 0.5,
        "onValueChanged": [{"target": "GameManager", "component": "GameManagerAndUI", "method": "SetTouchSenstivity"}]}}]},
     {"name": "Aim", "components": [{"type": "Slider", "fields": {"minValue": 0.05, "maxValue": 1, "value": 0.5,
        "onValueChanged": [{"target": "GameManager", "component": "GameManagerAndUI", "method": "SetAimCamSenstivity"}]}}]},
     {"name": "Sound", "components": [{"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 1,
        "onValueChanged": [{"target": "GameManager", "component": "GameManagerAndUI", "method": "SoundVolume"}]}}]},
     {"name": "AdLoading", "active": false, "components": [{"type": "Image"}]},
     {"name": "Native", "active": false, "components": [{"type": "Image"}]},
     {"name": "IntAd", "components": [{"type": "Button"}]},
     {"name": "RewAd", "components": [{"type": "Button"}]},
     {"name": "Interact", "components": [{"type": "Text"}]},
     {"name": "Crosshair", "components": [{"type": "Image"}]},
     {"name": "Scope", "active": false, "components": [{"type": "Image"}]},
     {"name": "WeaponName", "components": [{"type": "Text"}]},
     {"name": "Bullets", "components": [{"type": "Text"}]}]},
  {"name": "Enemies", "children": [{"name": "Gunman"}]},
  {"name": "Player0", "tag": "Player", "components": [{"type": "ThirdPersonController", "enabled": false}]},
  {"name": "Player1", "tag": "Player", "active": false, "components": [{"type": "ThirdPersonController", "enabled": false}]},
  {"name": "Player2", "tag": "Player", "active": false, "components": [{"type": "ThirdPersonController", "enabled": false}]},
  {"name": "Guns", "children": [{"name": "G0"}, {"name": "G1"}, {"name": "G2"}, {"name": "G3"}, {"name": "G4"}]},
  {"name": "Rig", "components": [{"type": "CamPivotController", "enabled": false}], "children": [
     {"name": "View", "components": [{"type": "Camera"}]}, {"name": "Rest"}]}
]})";

class LevelFixture : public SceneFixture {
protected:
    // These two are positions in the list WriteScenes hands to SetBuildList and have to follow its
    // order.
    static constexpr int kMenuIndex = 0;
    static constexpr int kLevelIndex = 1;

    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        // Never the user's own store: tests wipe it.
        config.dataDir = (MissionTemp() / "data").string();
        engine::Application::SetConfig(config);
        if (auto file = engine::Content::Resolve("project.json")) {
            ASSERT_TRUE(engine::ProjectSettings::LoadFromFile(*file));
        }
        ASSERT_TRUE(engine::ModuleRegistry::InstallAll(config));
        engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
        // Emptied once the modules are up and dataDir points at the test's own folder, before a
        // level can read a preference.
        engine::PreferenceStore::DeleteAll();
        // Statics keep their values from case to case in one process, so each case starts them
        // from 0.
        MenuHolder::playrConter = 0;
        MenuHolder::isFromNext = 0;
        GameManagerAndUI::loadSwitchConter = 0;
        GameManagerAndUI::pagesConter = 0;
        // Gives the build list real scenes even in a case that never calls LoadLevel, which writes
        // them again with its own countdown.
        WriteScenes(60.f);
        log.Clear();
    }

    void TearDown() override {
        engine::Reachability::SetOverride(std::nullopt);
        // The scenes go first, while the modules their components may use are still up, and the
        // store is emptied before the shutdown too.
        engine::SceneManager::UnloadAll();
        engine::PreferenceStore::DeleteAll();
        engine::ModuleRegistry::ShutdownAll();
        engine::Application::SetConfig({});
        std::error_code ignored;
        // The error_code form reports a failure without throwing, so a folder that can't be
        // removed doesn't fail the case.
        std::filesystem::remove_all(MissionTemp(), ignored);
        // Volume and time scale are process-wide, so what a case changed is put back for the next.
        engine::AudioListener::volume = 1.f;
        engine::Time::SetTimeScale(1.f);
        SceneFixture::TearDown();
    }

    void WriteScenes(float countdown) {
        std::filesystem::path root = MissionContent();
        // The temporary stream closes at the end of its statement, so the scene is written out
        // before a load reads it.
        std::ofstream(root / "scenes" / "mission_menu.json") << R"({"name": "mission_menu", "objects": [{"name": "Menu"}]})";
        std::string level = kLevelJson;
        // 11 is the length of %COUNTDOWN%; a countdown of 60 goes in as 60.000000, which JSON
        // reads as a number.
        level.replace(level.find("%COUNTDOWN%"), 11, std::to_string(countdown));
        std::ofstream(root / "scenes" / "mission_level.json") << level;
        engine::SceneManager::SetBuildList({"scenes/mission_menu.json", "scenes/mission_level.json"});
    }

    // Loads the level (wake-up runs); the first Step starts it.
    bool LoadLevel(float countdown = 60.f) {
        WriteScenes(countdown);
        bool ok = engine::SceneManager::LoadSceneNow(kLevelIndex);
        scene = engine::SceneManager::GetActiveScene();
        // Both failures return false instead of asserting, so the caller has to check the result
        // before it touches game.
        if (!ok) return false;
        game = GameManagerAndUI::Instance();
        if (!game) return false;
        // The players' own components are off (no body, no animator); the active one is the
        // level's player, as the first enabled one would be in a real level.
        for (const auto& p : game->mainPlayers)
            if (p && p->activeSelf()) game->PlayerCharacter = p->GetComponent<ThirdPersonController>();
        return true;
    }

    engine::GameObject* Object(const std::string& path) const { return scene->FindByPath(path); }
    bool Active(const std::string& path) const {
        // activeSelf looks at the object's own switch, so a child of an inactive parent still
        // counts as active; a missing path counts as inactive.
        engine::GameObject* go = Object(path);
        return go && go->activeSelf();
    }
    // The one page that is active, -1 for none, -2 for more than one.
    int ActivePage() const {
        int found = -1;
        for (int i = 0; i < 9; ++i)
            if (Active("Pages/P" + std::to_string(i))) found = found == -1 ? i : -2;
        return found;
    }
    ThirdPersonController* Player() const { return game->PlayerCharacter.get(); }
    CamPivotController* Rig() const { return Object("Rig")->GetComponent<CamPivotController>(); }

    // A gun in the player's hand.
    Weapon* GiveGun(int magazine, int reserve, const std::string& name = "Pistol") {
        // Needs a loaded level, since the gun is hung under the active player; a second call makes
        // another gun and puts it in hand in place of the first.
        engine::GameObject* go = engine::GameObject::Create("Gun", Player()->transform());
        Weapon* gun = go->AddComponent<Weapon>();
        // Switched off so that the weapon's own updates don't change the numbers the case sets.
        gun->SetEnabled(false);
        gun->WeaponName = name;
        gun->BulletsAmounts = magazine;
        gun->TotalBullets = reserve;
        Player()->WeaponInUse = gun;
        Player()->IsArmed = true;
        return gun;
    }

    // Steps until the page changes or the time runs out; returns the seconds it took.
    double StepUntilPage(int page, double maxSeconds) {
        double t = 0;
        // Each step counts as 1/60 s. If the wanted page is already up the result is 0; on a
        // timeout it is maxSeconds or slightly more, so a caller that needs the page has to check
        // it as well.
        while (t < maxSeconds && GameManagerAndUI::pagesConter != page) {
            Step();
            t += 1.0 / 60.0;
        }
        return t;
    }

    GameManagerAndUI* game = nullptr;
};

}  // namespace test
