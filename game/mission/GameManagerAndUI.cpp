#include "game/mission/GameManagerAndUI.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CamPivotController.h"
#include "game/input/Touchfield.h"
#include "game/input/VelInputSystem.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/LevelHooks.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(GameManagerAndUI, Component) {
    using G = GameManagerAndUI;
    r.Field("canvsPages", &G::canvsPages);
    r.Field("mainPlayers", &G::mainPlayers);
    r.Field("weapons", &G::weapons);
    r.Field("playerMeshes", &G::playerMeshes);
    r.Field("mainAuioSrc", &G::mainAuioSrc);
    r.Field("enmiesOnly", &G::enmiesOnly);
    r.Field("loadingBar", &G::loadingBar);
    r.Field("watchVidBtn", &G::watchVidBtn);
    r.Field("touchSenstivity", &G::touchSenstivity);
    r.Field("aimCamSenstivity", &G::aimCamSenstivity);
    r.Field("SoundSlider", &G::SoundSlider);
    r.Field("countTimer", &G::countTimer);
    r.Field("displayTime", &G::displayTime);
    r.Field("nosOfActvtisToClear", &G::nosOfActvtisToClear);
    r.Field("nosOfEnmisToClear", &G::nosOfEnmisToClear);
    r.Field("camPivCntrolr", &G::camPivCntrolr);
    r.Field("camDistance", &G::camDistance);
    r.Field("xAdjust", &G::xAdjust);
    r.Field("yAdjust", &G::yAdjust);
    r.Field("Speed", &G::Speed);
    r.Field("motorY_adjstDriv", &G::motorY_adjstDriv);
    r.Field("PlayerCharacter", &G::PlayerCharacter);
    r.Field("intAdBtn", &G::intAdBtn);
    r.Field("rewIntAdBtn", &G::rewIntAdBtn);
    r.Field("adLoadindScrn", &G::adLoadindScrn);
    r.Field("nativAd", &G::nativAd);
    r.Field("IsMobile", &G::IsMobile);
    r.Field("HiddenAllUiWhenDie", &G::HiddenAllUiWhenDie);
    r.Field("HiddenUIWhenPressF2", &G::HiddenUIWhenPressF2);
    r.Field("MobileUIPanel", &G::MobileUIPanel);
    r.Field("MobileButtonsPanel", &G::MobileButtonsPanel);
    r.Field("MobileButtonsDrivingPanel", &G::MobileButtonsDrivingPanel);
    r.Field("ShowInteractText", &G::ShowInteractText);
    r.Field("InteractText", &G::InteractText);
    r.Field("MobileTouchfield", &G::MobileTouchfield);
    r.Field("ControlMobilePanels", &G::ControlMobilePanels);
    r.Field("ScaleCrosshairWithPrecision", &G::ScaleCrosshairWithPrecision);
    r.Field("HiddenWhenDriving", &G::HiddenWhenDriving);
    r.Field("Crosshair", &G::Crosshair);
    r.Field("CrosshairSensibility", &G::CrosshairSensibility);
    r.Field("CrosshairStartSize", &G::CrosshairStartSize);
    r.Field("CurrentSize", &G::CurrentSize);
    r.Field("Scope", &G::Scope);
    r.Field("DisplayWeaponInformation", &G::DisplayWeaponInformation);
    r.Field("WeaponName", &G::WeaponName);
    r.Field("BulletsCount", &G::BulletsCount);
    r.Field("DisplayHeatlhBar", &G::DisplayHeatlhBar);
    r.Field("fillSpeed", &G::fillSpeed);
    r.Field("HealthBar", &G::HealthBar);
    r.Field("cmnActions", &G::cmnActions);
    r.Field("skipCounterIs", &G::skipCounterIs);

    r.Method("DirectSetCanvasPages", &G::DirectSetCanvasPages);
    r.Method("Pause", &G::Pause);
    r.Method("Resume", &G::Resume);
    r.Method("LevelIsClearNow", &G::LevelIsClearNow);
    r.Method("PassLoadingSwitchCounter", &G::PassLoadingSwitchCounter);
    r.Method("SetSceneSwitch", &G::SetSceneSwitch);
    r.Method("SetPlayerMeshesON_OFF", &G::SetPlayerMeshesON_OFF);
    r.Method("SetTouchSenstivity", &G::SetTouchSenstivity);
    r.Method("SetAimCamSenstivity", &G::SetAimCamSenstivity);
    r.Method("SoundVolume", &G::SoundVolume);
    r.Method("enable_mobile_panels_controll", &G::enable_mobile_panels_controll);
    r.Method("BulletsReward", &G::BulletsReward);
    r.Method("RewardInterstitialCoins", &G::RewardInterstitialCoins);
    r.Method("ShowNativeBro", &G::ShowNativeBro);
    r.Method("AdIsLoadingDirectly", &G::AdIsLoadingDirectly);
}

namespace {

// The input component reads the level's touch switch and the player's flags through these hooks,
// so the input folder builds without naming the level manager or the player.
Component* FindLevelManagerForInput() { return GameManagerAndUI::Instance(); }

void ReadLevelForInput(const Component& component, VelInputLevel& out) {
    const auto* game = dynamic_cast<const GameManagerAndUI*>(&component);
    if (!game) return;
    out.IsMobile = game->IsMobile;
    const ThirdPersonController* player = game->PlayerCharacter.get();
    out.HasPlayer = player != nullptr;
    if (!player) return;
    out.ToPickupWeapon = player->ToPickupWeapon;
    out.IsArmed = player->IsArmed;
    out.EnabledPunchAttacks = player->EnabledPunchAttacks;
    out.IsDriving = player->IsDriving;
    out.ToEnterVehicle = player->ToEnterVehicle;
}

[[maybe_unused]] const bool kInputHooks = [] {
    VelInputSystem::FindLevelManager = &FindLevelManagerForInput;
    VelInputSystem::ReadLevelManager = &ReadLevelForInput;
    return true;
}();

std::string Where(const Component& c) { return c.gameObject()->transform()->Path() + ": GameManagerAndUI."; }

}  // namespace

GameManagerAndUI* GameManagerAndUI::Instance() {
    if (!instance) instance = FindObjectOfType<GameManagerAndUI>();
    return instance.get();
}

void GameManagerAndUI::WarnMissing(const std::string& field) {
    if (!warned_.insert(field).second) return;
    Diag::Warning(Where(*this) + field + " is empty; that step is skipped");
}

// ---------------------------------------------------------------------------------------------
// Wake-up: before any component of the level starts, so the rig and the input component see the
// chosen character from their first frame.

void GameManagerAndUI::Awake() {
    // A desktop run asked for the touch layout (--touch): the level plays as on a phone.
    const auto& options = Application::config().options;
    if (auto it = options.find(kTouchOption); it != options.end() && it->second == "1") IsMobile = true;
    ActivateOwnedCharacter();
    ActivateOwnedWeapons();
}

void GameManagerAndUI::ActivateOwnedCharacter() {
    if (mainPlayers.empty()) return;
    int chosen = MenuHolder::playrConter;
    const int count = static_cast<int>(mainPlayers.size());
    // Character 0 is always owned; any other must have been bought, or a locked character would
    // play the level. An index the level has no player for falls back the same way.
    if (chosen < 0 || chosen >= count || !mainPlayers[chosen]) {
        Diag::Warning(Where(*this) + "mainPlayers has no character " + std::to_string(chosen) + "; character 0 plays");
        chosen = 0;
    } else if (chosen != 0 && PreferenceStore::GetInt(PreferenceKeys::PlayerBought(chosen)) != 1) {
        Diag::Warning(Where(*this) + "mainPlayers: character " + std::to_string(chosen) +
                      " is not bought; character 0 plays");
        chosen = 0;
    }
    for (int j = 0; j < count; ++j) {
        GameObject* go = mainPlayers[j].get();
        if (!go) {
            WarnMissing("mainPlayers[" + std::to_string(j) + "]");
            continue;
        }
        if (j != chosen) go->SetActive(false);
    }
    GameObject* player = mainPlayers[chosen].get();
    if (!player) return;
    player->SetActive(true);
    if (CamPivotController* rig = camPivCntrolr.get())
        rig->PlayerTarget = player->GetComponent<ThirdPersonController>();
}

void GameManagerAndUI::ActivateOwnedWeapons() {
    for (size_t i = 0; i < weapons.size(); ++i) {
        GameObject* go = weapons[i].get();
        if (!go) {
            WarnMissing("weapons[" + std::to_string(i) + "]");
            continue;
        }
        // Weapon 0 is always owned (the menu writes its key on every visit; a level started
        // without the menu must not come out unarmed).
        const bool owned = i == 0 || PreferenceStore::GetInt(PreferenceKeys::WeaponBought(static_cast<int>(i))) == 1;
        go->SetActive(owned);
    }
}

// ---------------------------------------------------------------------------------------------
// Start

void GameManagerAndUI::Start() {
    Time::SetTimeScale(1.f);
    cmnActions = LevelHooks::FindObjectives ? LevelHooks::FindObjectives() : nullptr;

    isEnmyTagChek = 1;
    activtyPrfrmContr = 0;
    isPlayerDead = 0;
    isTimer = 1;
    loadingConter = 0;
    enmyKillConter = 0;
    if (Image* bar = Need(loadingBar, "loadingBar")) bar->SetFillAmount(0.f);
    safeShot = 1;
    skipCounterIs = 1;

    if (Image* crosshair = Crosshair.get()) {
        CrosshairStartSize = crosshair->transform()->localScale();
        CurrentSize = CrosshairStartSize.x;
    }
    if (!PlayerCharacter) PlayerCharacter = FindObjectOfType<ThirdPersonController>();

    // The touch controls stay active through everyone's wake-up lookups; the panel step hides
    // them a moment later on devices that do not use them.
    Invoke("enable_mobile_panels_controll", 0.1f);

    if (GameObject* touch = FindGameObject("Touch")) {
        MobileTouchfield = touch->GetComponent<Touchfield>();
        touch->SetActive(IsMobile);
    }

    ApplyStoredSettings();
    FindCameraHandles();
}

void GameManagerAndUI::ApplyStoredSettings() {
    // The main menu stores the three settings the first time it runs. A level that starts before
    // that has happened (a fresh install started straight into a level) would read 0 for each:
    // silence and a camera that hardly turns. Until a value is stored, the level's own slider
    // value stands in and is stored, as the menu's first start does with its sliders.
    auto load = [this](const Ref<Slider>& field, const char* name, const char* key) {
        Slider* slider = Need(field, name);
        if (!PreferenceStore::HasKey(key)) {
            if (slider) PreferenceStore::SetFloat(key, slider->value());
            return;
        }
        if (slider) slider->SetValue(PreferenceStore::GetFloat(key));
    };
    load(touchSenstivity, "touchSenstivity", PreferenceKeys::TouchSenstivity);
    load(aimCamSenstivity, "aimCamSenstivity", PreferenceKeys::AimCamSenstivity);
    load(SoundSlider, "SoundSlider", PreferenceKeys::SoundVolume);
    AudioListener::volume = PreferenceStore::GetFloat(PreferenceKeys::SoundVolume);
    const int quality = PreferenceStore::GetInt(PreferenceKeys::GraphicsQuality);
    if (quality >= 0 && quality < QualitySettings::levelCount()) QualitySettings::SetQualityLevel(quality, true);
    else Diag::Warning(Where(*this) + "stored \"Graphics Quality\" " + std::to_string(quality) + " is not a quality level; the current one stays");
    Screen::SetSleepTimeout(Screen::NeverSleep);
}

void GameManagerAndUI::FindCameraHandles() {
    // A level without a rig is malformed; the components that use the handles test them.
    CamPivotController* rig = camPivCntrolr.get();
    if (!rig) return;
    Transform* t = rig->transform();
    if (t->childCount() < 2) {
        Diag::Error(Where(*this) + "camPivCntrolr: the rig needs two children (view camera, rest pose)");
        return;
    }
    mainCam = t->GetChild(0)->GetComponent<Camera>();
    camReset = t->GetChild(1);
}

// ---------------------------------------------------------------------------------------------
// The frame step, in its fixed order.

void GameManagerAndUI::Update() {
    LoadingStep();
    CountdownStep();
    mainPlayer = FindWithTag("Player");
    ControllCrosshair();
    DisplayWeaponInfo();
    DisplayHealth();
    MobileUI();
    DeathStep();
    InteractionTextStep();
}

void GameManagerAndUI::LoadingStep() {
    if (loadingConter != 1) return;
    Image* bar = Need(loadingBar, "loadingBar");
    // Without a bar there is nothing to watch fill: the load goes ahead at once.
    const float fill = bar ? bar->fillAmount() + fillSpeed : 1.f;
    if (bar) bar->SetFillAmount(fill);
    // A hundred steps of 0.01 add up to a hair under 1 in floats; the bar is full at that point.
    if (fill < 1.f - 1e-4f) return;
    loadingConter = 0;
    if (loadSwitchConter == 1) {
        Scene* active = SceneManager::GetActiveScene();
        SetSceneSwitch(active ? active->buildIndex() : 0);
    } else {
        SetSceneSwitch(0);
    }
}

std::string GameManagerAndUI::FormatCountdown(float seconds) {
    if (!(seconds > 0.f)) seconds = 0.f;
    const int minutes = static_cast<int>(seconds / 60.f);
    const int secs = static_cast<int>(std::fmod(seconds, 60.f));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, secs);
    return text;
}

void GameManagerAndUI::CountdownStep() {
    if (isTimer != 1) return;
    countTimer -= Time::deltaTime();
    const bool ranOut = countTimer <= 0.f;
    if (ranOut) countTimer = 0.f;
    if (Text* display = Need(displayTime, "displayTime")) display->text = FormatCountdown(countTimer);
    if (!ranOut) return;
    isTimer = 0;
    DirectSetCanvasPages(6);
    CallSetCanvasPagesViaTime(4, 4.f);
}

void GameManagerAndUI::DeathStep() {
    ThirdPersonController* player = PlayerCharacter.get();
    if (!player || !player->IsDead || !HiddenAllUiWhenDie || isPlayerDead != 0) return;
    isPlayerDead = 1;
    CallSetCanvasPagesViaTime(4, 3.f);
}

void GameManagerAndUI::InteractionTextStep() {
    if (!ShowInteractText) return;
    Text* text = Need(InteractText, "InteractText");
    if (!text) return;
    const ThirdPersonController* player = PlayerCharacter.get();
    std::string line;
    if (player && player->ToPickupWeapon) line = "Pick up weapon";
    if (player && player->ToEnterVehicle) line = "Drive the vehicle";
    text->text = line;
}

void GameManagerAndUI::enable_mobile_panels_controll() { ControlMobilePanels = true; }
