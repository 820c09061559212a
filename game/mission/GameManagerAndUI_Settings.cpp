// The settings sliders' handlers, the advert steps that page changes start, and the advert
// reward handlers.
#include "engine/audio/AudioListener.h"
#include "engine/platform/Reachability.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/mission/LevelHooks.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"

using namespace engine;

void GameManagerAndUI::SetTouchSenstivity() {
    if (Slider* s = Need(touchSenstivity, "touchSenstivity")) PreferenceStore::SetFloat(PreferenceKeys::TouchSenstivity, s->value());
}

void GameManagerAndUI::SetAimCamSenstivity() {
    if (Slider* s = Need(aimCamSenstivity, "aimCamSenstivity")) PreferenceStore::SetFloat(PreferenceKeys::AimCamSenstivity, s->value());
}

void GameManagerAndUI::SoundVolume() {
    Slider* s = Need(SoundSlider, "SoundSlider");
    if (!s) return;
    PreferenceStore::SetFloat(PreferenceKeys::SoundVolume, s->value());
    AudioListener::volume = PreferenceStore::GetFloat(PreferenceKeys::SoundVolume);
}

void GameManagerAndUI::BulletsReward() {
    ThirdPersonController* player = Need(PlayerCharacter, "PlayerCharacter");
    Weapon* gun = player ? player->WeaponInUse.get() : nullptr;
    if (gun) {
        gun->BulletsAmounts = 3;
        gun->TotalBullets = 600;
        gun->BulletsPerMagazine = 3;
    }
    PreferenceStore::SetInt(PreferenceKeys::IsRewarded, 1);
}

void GameManagerAndUI::RewardInterstitialCoins() {
    const int coins = PreferenceStore::GetInt(PreferenceKeys::Sikka);
    PreferenceStore::SetInt(PreferenceKeys::Sikka, coins + PreferenceKeys::InterstitialReward);
}

void GameManagerAndUI::ShowNativeBro() {
    GameObject* panel = Need(nativAd, "nativAd");
    if (!panel) return;
    panel->SetActive(true);
    if (LevelHooks::ShowNativeView) LevelHooks::ShowNativeView(*panel);
}

// Sixteen checks a second apart, all of them even when the page changes in between: whichever
// page is up at a check decides.
Routine GameManagerAndUI::HideMyNativeAds() {
    for (int check = 0; check < 16; ++check) {
        if (check > 0) co_await WaitForSeconds(1.f);
        if (pagesConter == 0 || pagesConter == 1 || pagesConter == 6 || pagesConter == 7) {
            if (GameObject* panel = nativAd.get()) {
                // Without an advert view behind it the panel itself goes, so it never covers play.
                if (LevelHooks::HideNativeView) LevelHooks::HideNativeView(*panel);
                else if (panel->activeSelf()) panel->SetActive(false);
            }
        }
    }
}

void GameManagerAndUI::AdIsLoadingDirectly(int wichAd) { StartCoroutine(AdIsLoading(wichAd)); }

Routine GameManagerAndUI::AdIsLoading(int isRewAd) {
    const NetworkReachability net = Reachability::internetReachability();
    if (net != NetworkReachability::NotReachable) {
        if (GameObject* panel = Need(adLoadindScrn, "adLoadindScrn")) {
            panel->SetActive(true);
            co_await WaitForSeconds(0.5f);
            // The level may have gone during the wait; the panel is checked again.
            if (GameObject* still = adLoadindScrn.get()) still->SetActive(false);
        }
    }
    if (Button* button = Need(isRewAd == 1 ? rewIntAdBtn : intAdBtn, isRewAd == 1 ? "rewIntAdBtn" : "intAdBtn"))
        button->onClick.Invoke();
}
