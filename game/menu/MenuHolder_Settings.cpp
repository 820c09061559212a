// The settings sliders, the quality choice, the links and the exit button of the main menu.
#include "engine/audio/AudioListener.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/QualitySettings.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/GameLinks.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

namespace K = PreferenceKeys;

// Saves the slider's present value; without a slider the stored number stays as it was.
void MenuHolder::SetTouchSenstivity() {
    if (Slider* s = touchSenstivity.get()) PreferenceStore::SetFloat(K::TouchSenstivity, s->value());
}

void MenuHolder::SetAimCamSenstivity() {
    if (Slider* s = aimCamSenstivity.get()) PreferenceStore::SetFloat(K::AimCamSenstivity, s->value());
}

void MenuHolder::SoundVolume() {
    Slider* s = SoundSlider.get();
    if (!s) return;
    PreferenceStore::SetFloat(K::SoundVolume, s->value());
    // Takes effect at once, using the number just stored, so what is heard and what is saved
    // agree.
    AudioListener::volume = PreferenceStore::GetFloat(K::SoundVolume);
}

void MenuHolder::GraphicQuality(int level) {
    // Stored first because the next line reads it back; StartSettings applies the same key at the
    // next menu start.
    PreferenceStore::SetInt(K::GraphicsQuality, level);
    QualitySettings::SetQualityLevel(PreferenceStore::GetInt(K::GraphicsQuality), true);
}

void MenuHolder::GameExit() {
    // Cleared before quitting, so the next run does not find the logo screen marked as already
    // shown.
    PreferenceStore::SetInt(K::AppOpenAd, 0);
    Application::Quit();
}

void MenuHolder::RateUs() { UrlOpener::OpenURL(GameLinks::StorePage); }
void MenuHolder::MoreGames() { UrlOpener::OpenURL(GameLinks::StorePage); }
void MenuHolder::PrivacyPolicy() { UrlOpener::OpenURL(GameLinks::PrivacyPolicy); }
