/*
 * Runs the menu: applies stored settings, fades between screens and loads the next scene behind a
 * filling progress image. A screen change takes two calls in order, CallFadeOut to record the
 * target and CallFadeIn to start the routine that fades the old screen out and the target in.
 * Choosing the loading screen extends that routine with the ad step, the progress fill and the
 * scene load. Setting handlers write to the preference store and then apply what it holds, the
 * same path Start uses.
 */
#include "game/menu/Menu.h"

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/GameLinks.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

namespace K = PreferenceKeys;

BRAWLER_COMPONENT(Menu, Component) {
    r.Field("settingBtns", &Menu::settingBtns);
    r.Field("allScreens", &Menu::allScreens);
    r.Field("loadingImage", &Menu::loadingImage);
    r.Field("clickSound", &Menu::clickSound);
    r.Field("intAdBtn", &Menu::intAdBtn);
    r.Field("adIsLoadindScreen", &Menu::adIsLoadindScreen);
    r.Method("CallFadeOut", &Menu::CallFadeOut);
    r.Method("CallFadeIn", &Menu::CallFadeIn);
    r.Method("GraphicsSettings", &Menu::GraphicsSettings);
    r.Method("ShadowSettings", &Menu::ShadowSettings);
    r.Method("SoundSettings", &Menu::SoundSettings);
    r.Method("OnClickSound", &Menu::OnClickSound);
    r.Method("ExitGame", &Menu::ExitGame);
    r.Method("RateKroJaniJi", &Menu::RateKroJaniJi);
    r.Method("OrKheloGeGamesJi", &Menu::OrKheloGeGamesJi);
    r.Method("PrivacyPolicy", &Menu::PrivacyPolicy);
}

void Menu::Start() {
    Screen::SetSleepTimeout(Screen::NeverSleep);
    // The fades and the progress fill advance by scaled delta time, so a time scale of 0 left from
    // earlier play would stall them.
    Time::SetTimeScale(1.f);
    if (Image* img = loadingImage.get()) img->SetFillAmount(0.f);
    if (auto* src = GetComponent<AudioSource>()) src->SetEnabled(true);

    // The defaults are written while the stored flag is 0, and the flag then becomes 1, so later
    // starts keep the player's choices.
    if (PreferenceStore::GetInt(K::Initialization) == 0) {
        PreferenceStore::Group group;
        PreferenceStore::SetInt(K::Initialization, 1);
        PreferenceStore::SetInt(K::Sounds, 1);
        PreferenceStore::SetInt(K::Graphics, 1);
        PreferenceStore::SetInt(K::Shadows, 1);
    }
    SetGraphics();
    SetShadows();
    SetSounds();

    // Target and source are both screen 0 here, so the first screen fades out if visible and then
    // fades in.
    CallFadeOut(0);
    StartCoroutine(FadeIn_Out(0));
}

// Gives null for an index outside the list as well as for an empty entry, so callers need one
// test.
CanvasGroup* Menu::ScreenAt(int index) const {
    if (index < 0 || index >= static_cast<int>(allScreens.size())) return nullptr;
    return allScreens[static_cast<size_t>(index)].get();
}

// Starts no fade itself. For the loading screen it also silences the menu's audio source at once,
// before the fade begins.
void Menu::CallFadeOut(int screen) {
    fadeOutContr = screen;
    if (screen == kLoadingScreen)
        if (auto* src = GetComponent<AudioSource>()) src->SetEnabled(false);
}

void Menu::CallFadeIn(int screen) { StartCoroutine(FadeIn_Out(screen)); }

// Each step moves by the frame's delta time, so a full fade takes 1 s out and 1 s in at any
// frame rate. fadeOutContr is read afresh at each use: a CallFadeOut during the fade retargets it.
Routine Menu::FadeIn_Out(int pasFadinCounter) {
    if (CanvasGroup* from = ScreenAt(pasFadinCounter)) {
        // Input is switched off before the fade starts, so the outgoing screen takes no presses
        // while it is still visible.
        from->interactable = false;
        while (from->alpha > 0.f) {
            from->alpha = std::max(0.f, from->alpha - Time::deltaTime());
            co_await NextFrame{};
            // The screen may be gone after the wait, so it is looked up again before the loop
            // touches from.
            if (!ScreenAt(pasFadinCounter)) co_return;
        }
        from->gameObject()->SetActive(false);
    }
    // The target screen is fixed here. A later CallFadeOut no longer changes which screen appears,
    // only whether the loading part below runs.
    CanvasGroup* to = ScreenAt(fadeOutContr);
    if (!to) {
        Diag::Warning(transform()->Path() + ": Menu.allScreens has no screen " + std::to_string(fadeOutContr));
        co_return;
    }
    to->gameObject()->SetActive(true);
    while (to->alpha < 1.f) {
        to->alpha = std::min(1.f, to->alpha + Time::deltaTime());
        co_await NextFrame{};
    }
    to->interactable = true;
    if (fadeOutContr != kLoadingScreen) co_return;

    // Runs alongside this routine, so the ad step's wait does not hold up the progress fill.
    StartCoroutine(AdIsLoading());
    Image* img = loadingImage.get();
    float fill = 0.f;
    while (fill < 1.f) {
        // Fills in about 3 s: a 0.03 s frame adds 0.01. The image is fetched again each frame, and
        // losing it does not stop the scene load.
        fill += Time::deltaTime() / 3.f;
        if ((img = loadingImage.get())) img->SetFillAmount(fill);
        co_await NextFrame{};
    }
    SceneManager::LoadScene(kNextScene);
}

// The notice needs a network and shows for 0.75 s, but the button's click listeners are invoked in
// either case, at once when offline.
Routine Menu::AdIsLoading() {
    if (Reachability::internetReachability() != NetworkReachability::NotReachable) {
        if (GameObject* screen = adIsLoadindScreen.get()) {
            screen->SetActive(true);
            co_await WaitForSeconds(0.75f);
            if (GameObject* still = adIsLoadindScreen.get()) still->SetActive(false);
        }
    }
    if (Button* b = intAdBtn.get()) b->onClick.Invoke();
}

// Pairs sit next to each other: 0 and 1 for graphics, 2 and 3 for shadows, 4 and 5 for sound.
// SetPair(2, true) enables button 2 and disables button 3. Only the upper bound is checked, so
// first must not be negative.
void Menu::SetPair(int first, bool on) {
    auto at = [&](int i) -> Button* {
        return i < static_cast<int>(settingBtns.size()) ? settingBtns[static_cast<size_t>(i)].get() : nullptr;
    };
    if (Button* a = at(first)) a->interactable = on;
    if (Button* b = at(first + 1)) b->interactable = !on;
}

void Menu::GraphicsSettings(int on) {
    PreferenceStore::SetInt(K::Graphics, on);
    SetGraphics();
}

void Menu::ShadowSettings(int on) {
    PreferenceStore::SetInt(K::Shadows, on);
    SetShadows();
}

void Menu::SoundSettings(int on) {
    PreferenceStore::SetInt(K::Sounds, on);
    SetSounds();
}

void Menu::SetGraphics() {
    const bool on = PreferenceStore::GetInt(K::Graphics) != 0;
    QualitySettings::SetQualityLevel(on ? 1 : 0, true);
    SetPair(0, on);
}

void Menu::SetShadows() { SetPair(2, PreferenceStore::GetInt(K::Shadows) != 0); }

void Menu::SetSounds() {
    const bool on = PreferenceStore::GetInt(K::Sounds) != 0;
    SetPair(4, on);
    // The volume is set on the listener, not on this menu's source, so the choice reaches beyond
    // the menu's own sounds.
    AudioListener::volume = on ? 1.f : 0.f;
}

void Menu::OnClickSound() {
    if (auto* src = GetComponent<AudioSource>(); src && clickSound.asset) src->PlayOneShot(clickSound, 1.f);
}

void Menu::ExitGame() { Application::Quit(); }
void Menu::RateKroJaniJi() { UrlOpener::OpenURL(GameLinks::StorePage); }
void Menu::OrKheloGeGamesJi() { UrlOpener::OpenURL(GameLinks::StorePage); }
void Menu::PrivacyPolicy() { UrlOpener::OpenURL(GameLinks::PrivacyPolicy); }
