/*
 * Runs the shipped scenes without a window and drives them with simulated touches and fixed time
 * steps. SetUp wipes the folder, installs the engine modules and resets the state that outlives a
 * scene; TearDown undoes this in an order that keeps the modules alive until the scenes are gone.
 * In between, a test loads a scene from the build list, lets frames pass and looks objects up by
 * path in the active scene. Time moves only when a test steps it, so waits are exact frame counts.
 */
#pragma once
// The shipped front panel and main menu, loaded from the build list as a run loads them, played
// by a finger at the place each button is drawn. The store lives in a folder of this test
// process; the advertising service starts in the mode a case asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/Display.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/SceneModule.h"
#include "engine/services/AdService.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/ads/StartAnimAppOpSetting.h"
#include "game/menu/Menu.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "support/SceneFixture.h"

namespace test {

// The process id keeps test processes running side by side out of each other's store. A forked
// child would get another name, so work out the path before the fork and pass it on.
inline std::filesystem::path MenuTemp() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    return std::filesystem::path(base ? base : "/tmp") / ("menu-" + std::to_string(getpid()));
}

class ShippedMenus : public SceneFixture {
protected:
    static constexpr float kStep = 1.f / 60.f;
    static constexpr int kFinger = 4;

    // The configuration must be set before the project, build list and modules are loaded. A test
    // may call this again after ShutdownAll to act as a new run on the same store folder. adsMode
    // must be a name ParseMode knows, since its result is dereferenced.
    void Install(const char* adsMode = "fill") {
        EngineConfig config;
        config.headless = true;
        config.windowWidth = 1280;
        config.windowHeight = 720;
        config.dataDir = (MenuTemp() / "data").string();
        config.options["ads"] = adsMode;
        Application::SetConfig(config);
        if (auto file = engine::Content::Resolve("project.json")) {
            ASSERT_TRUE(engine::ProjectSettings::LoadFromFile(*file));
        }
        ASSERT_TRUE(engine::SceneManager::LoadBuildList());
        ASSERT_TRUE(engine::ModuleRegistry::InstallAll(config));
        engine::AdService::ResetForTests();
        engine::AdService::SetMode(*engine::AdService::ParseMode(adsMode));
        // Pretends there is a network, so results do not depend on the machine running the tests.
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        installed_ = true;
    }
    void SetUp() override {
        SceneFixture::SetUp();
        std::error_code ignored;
        // Done before Install, so the modules start on an empty folder. The error code overload
        // reports a failure instead of throwing.
        std::filesystem::remove_all(MenuTemp(), ignored);
        Install();
        engine::PreferenceStore::DeleteAll();
        // These statics outlive scenes and modules, so values left by an earlier test would leak
        // into this one. Without clearing shownThisRun, only the first test in the process to
        // reach the logo would see it.
        MenuHolder::playrConter = 0;
        MenuHolder::isFromNext = 0;
        StartAnimAppOpSetting::shownThisRun = false;
        engine::InputScript::Stop();
        engine::Input::ResetState();
        engine::EventSystem::Get().Reset();
        engine::EventSystem::Get().SetPointerSource(nullptr);
        // Comes last, so that messages from the installation do not upset tests comparing the
        // whole log.
        log.Clear();
    }
    void TearDown() override {
        engine::InputScript::Stop();
        engine::Input::ResetState();
        engine::EventSystem::Get().Reset();
        // Scenes go before the modules they use, and the store is emptied before ShutdownAll. The
        // folder is deleted only after that.
        engine::SceneManager::UnloadAll();
        engine::PreferenceStore::DeleteAll();
        engine::ModuleRegistry::ShutdownAll();
        engine::AdService::ResetForTests();
        engine::Reachability::SetOverride(std::nullopt);
        engine::PlatformEvents::ResetForTests();
        Application::SetConfig({});
        engine::Display::ResetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(MenuTemp(), ignored);
        SceneFixture::TearDown();
    }
    using EngineConfig = engine::EngineConfig;
    using Application = engine::Application;

    void Frames(int n) { Step(n, kStep); }
    // Rounds to the nearest frame, so float error cannot drop one: 3.2 s gives 192 frames and 0.52
    // s gives 31.
    void Seconds(float s) { Frames(static_cast<int>(s / kStep + 0.5f)); }
    void LoadMenu() { LoadBuild("main_menu"); }
    void LoadFrontPanel() { LoadBuild("front_panel"); }
    void LoadBuild(const char* name) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(std::string_view(name))) << engine::SceneManager::lastError();
        scene = engine::SceneManager::GetActiveScene();
        Frames(2);
    }
    engine::GameObject* Find(const std::string& path) const {
        return engine::SceneManager::GetActiveScene()->FindByPath(path);
    }
    // False both for a missing object and for an inactive one. Transparency is not looked at, so a
    // page that is still fading counts as shown.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }
    MenuHolder* Holder() const { return engine::FindObjectOfType<MenuHolder>(); }
    std::string ActiveScene() const { return engine::SceneManager::GetActiveScene()->name(); }

    // A finger taps the middle of an object where it is drawn on the screen.
    void Tap(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on the screen";
        // Taken once, before the press, so the finger lifts where it went down even if the object
        // moves.
        const engine::Vector2 at = engine::RectTransform::Of(go)->GetScreenRect().center();
        engine::InputFeed::FingerDown(kFinger, at);
        // Frames run between press and release so that the UI sees them apart. A whole tap takes
        // four frames, about 0.07 s, which counts in tight timings.
        Frames(2);
        engine::InputFeed::FingerUp(kFinger, at);
        Frames(2);
    }

    static int Coins() { return engine::PreferenceStore::GetInt(PreferenceKeys::Sikka); }

    bool installed_ = false;
};

// Inline, so the files including this header share one copy. kMenu must stay first, since the
// other paths are built from it.
inline const std::string kMenu = "Menu Canvas/";
inline const std::string kHome = kMenu + "Page0 Home/";
inline const std::string kWeaponsPage = kMenu + "Page1 Weapons/";
inline const std::string kCharactersPage = kMenu + "Page2 Characters/";

}  // namespace test
