// Registration, start, the frame step, pages and the menu's advert steps.
#include "game/menu/MenuHolder.h"

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

// Registers the scene fields and the methods that can be called by name. The class-wide counters
// are left out: they carry state between scenes and are not scene data.
BRAWLER_COMPONENT(MenuHolder, Component) {
    using M = MenuHolder;
    r.Field("canvsPages", &M::canvsPages);
    r.Field("playersHolder", &M::playersHolder);
    r.Field("weponsHolder", &M::weponsHolder);
    r.Field("stayPoints", &M::stayPoints);
    r.Field("lookPoints", &M::lookPoints);
    r.Field("mainCam", &M::mainCam);
    r.Field("playerSelPoint", &M::playerSelPoint);
    r.Field("clickSound", &M::clickSound);
    r.Field("errorSound", &M::errorSound);
    r.Field("SuccessFulSound", &M::SuccessFulSound);
    r.Field("loadBar", &M::loadBar);
    r.Field("rightPlayerBtn", &M::rightPlayerBtn);
    r.Field("lefttPlayerBtn", &M::lefttPlayerBtn);
    r.Field("buyPlayrBtn", &M::buyPlayrBtn);
    r.Field("playrPriceBox", &M::playrPriceBox);
    r.Field("playrSlctBtn", &M::playrSlctBtn);
    r.Field("rightWeponBtn", &M::rightWeponBtn);
    r.Field("leftWeponBtn", &M::leftWeponBtn);
    r.Field("buyWeponBtn", &M::buyWeponBtn);
    r.Field("WeponPriceBox", &M::WeponPriceBox);
    r.Field("WeponSlctBtn", &M::WeponSlctBtn);
    r.Field("lvlNextBtn", &M::lvlNextBtn);
    r.Field("alreadyBoughtPlayr", &M::alreadyBoughtPlayr);
    r.Field("alreadyBoughtWepon", &M::alreadyBoughtWepon);
    r.Field("whatIsPlyrPric", &M::whatIsPlyrPric);
    r.Field("notEnoughSikkay", &M::notEnoughSikkay);
    r.Field("whatIsWeponPric", &M::whatIsWeponPric);
    r.Field("sikkay", &M::sikkay);
    r.Field("touchSenstivity", &M::touchSenstivity);
    r.Field("aimCamSenstivity", &M::aimCamSenstivity);
    r.Field("SoundSlider", &M::SoundSlider);
    r.Field("intAdBtn", &M::intAdBtn);
    r.Field("rewIntAdBtn", &M::rewIntAdBtn);
    r.Field("adLoadindScrn", &M::adLoadindScrn);
    r.Field("nativAd", &M::nativAd);

    // The two coroutines are not in this list; AdIsLoadingDirectly is the registered way into
    // AdIsLoading.
    r.Method("SetCanvasPages", &M::SetCanvasPages);
    r.Method("SetLevelCounter", &M::SetLevelCounter);
    r.Method("RightPlayer", &M::RightPlayer);
    r.Method("LeftPlayer", &M::LeftPlayer);
    r.Method("RightWeapon", &M::RightWeapon);
    r.Method("LefttWeapon", &M::LefttWeapon);
    r.Method("GetLockButtonsPlayer", &M::GetLockButtonsPlayer);
    r.Method("GetLockButtonsWeapon", &M::GetLockButtonsWeapon);
    r.Method("BuyYourPlayer", &M::BuyYourPlayer);
    r.Method("BuyYourWeaPon", &M::BuyYourWeaPon);
    r.Method("RewardCoins", &M::RewardCoins);
    r.Method("AdIsLoadingDirectly", &M::AdIsLoadingDirectly);
    r.Method("SetTouchSenstivity", &M::SetTouchSenstivity);
    r.Method("SetAimCamSenstivity", &M::SetAimCamSenstivity);
    r.Method("SoundVolume", &M::SoundVolume);
    r.Method("GraphicQuality", &M::GraphicQuality);
    r.Method("GameExit", &M::GameExit);
    r.Method("RateUs", &M::RateUs);
    r.Method("MoreGames", &M::MoreGames);
    r.Method("PrivacyPolicy", &M::PrivacyPolicy);
}

// The order matters. The counters go to 0 first because the lock refreshes read them,
// StartSettings marks the index 0 items as owned before those refreshes, and the audio source is
// fetched before SetCanvasPages, which plays the click through it.
void MenuHolder::Start() {
    Time::SetTimeScale(1.f);
    loadingConter = 0;
    weponConter = 0;
    isWeponSelction = 0;
    playrConter = 0;
    if (Image* bar = loadBar.get()) bar->SetFillAmount(0.f);

    StartSettings();

    thisCanvas = GetComponent<Canvas>();
    audSorce = GetComponent<AudioSource>();
    GetLockButtonsWeapon();
    GetLockButtonsPlayer();
    if (audSorce) audSorce->mute = false;
    Screen::SetSleepTimeout(Screen::NeverSleep);

    // isFromNext is only read here, not cleared, so it keeps choosing page 3 until other code
    // changes it.
    SetCanvasPages(isFromNext == 1 ? 3 : 0);
}

// The stored-settings start: the first visit stores the sliders' scene values as the defaults,
// later visits put the stored values back into the sliders.
void MenuHolder::StartSettings() {
    namespace K = PreferenceKeys;
    if (PreferenceStore::GetInt(K::StartGame) == 0) {
        // The group stays open to the end of this block, so the marker, the 100 coins, level 1 and
        // the three slider values are stored together. A marker stored alone would skip this
        // branch next time and leave the balance at 0.
        PreferenceStore::Group group;
        PreferenceStore::SetInt(K::StartGame, 1);
        PreferenceStore::SetInt(K::Sikka, K::StartCoins);
        PreferenceStore::SetInt(K::Levels(1), 1);
        SetTouchSenstivity();
        SetAimCamSenstivity();
        SoundVolume();
    } else {
        // Set without notifying, so filling a slider from the store does not run its change
        // listeners.
        if (Slider* s = touchSenstivity.get()) s->SetValueWithoutNotify(PreferenceStore::GetFloat(K::TouchSenstivity));
        if (Slider* s = aimCamSenstivity.get()) s->SetValueWithoutNotify(PreferenceStore::GetFloat(K::AimCamSenstivity));
        if (Slider* s = SoundSlider.get()) s->SetValueWithoutNotify(PreferenceStore::GetFloat(K::SoundVolume));
    }
    // Repeated on every menu start, not only the first, so character 0 and weapon 0 count as owned
    // whatever the store held before.
    PreferenceStore::SetInt(K::PlayerBought(0), 1);
    PreferenceStore::SetInt(K::WeaponBought(0), 1);
    PreferenceStore::SetInt(K::AppOpenAdSetting, 0);
    // An absent key reads 0, so quality level 0 applies until GraphicQuality has stored a choice.
    QualitySettings::SetQualityLevel(PreferenceStore::GetInt(K::GraphicsQuality), true);
}

// The balance is read from the store each frame, so purchases and rewards need not refresh the
// text themselves.
void MenuHolder::Update() {
    if (Text* t = sikkay.get()) t->text = std::to_string(PreferenceStore::GetInt(PreferenceKeys::Sikka));
    LoadingStep();
    WeaponCameraStep();
}

// Counted in frames, not seconds: about 100 frames whatever the frame rate.
void MenuHolder::LoadingStep() {
    // SetCanvasPages sets this to 1 when page 6 opens; until then the step does nothing.
    if (loadingConter != 1) return;
    Image* bar = loadBar.get();
    // The bar itself holds the progress: its fill is read back and raised by 0.01 each frame.
    const float fill = (bar ? bar->fillAmount() : 0.f) + 0.01f;
    if (bar) bar->SetFillAmount(fill);
    // Without a bar the frames are still counted, so the level still loads.
    if (!bar) noBarFrames_ += 1;
    if ((bar && bar->fillAmount() >= 1.f) || (!bar && noBarFrames_ >= 100)) {
        // Cleared before the load because the field is class-wide and outlives the scene; left at
        // 1, the next menu frame could count towards another load.
        loadingConter = 0;
        noBarFrames_ = 0;
        SceneManager::LoadScene(lvlConter);
    }
}

void MenuHolder::WeaponCameraStep() {
    if (isWeponSelction != 1) return;
    Transform* cam = mainCam.get();
    Transform* point = lookPoints.empty() ? nullptr : lookPoints[0].get();
    if (!cam || !point) return;
    const Vector3 to = point->position() - cam->position();
    // The limit is on the squared length, so it means a distance of about 0.00001. Closer than
    // that there is no usable direction to look along.
    if (to.sqrMagnitude() < 1e-10f) return;
    // Turns by a share of the remaining angle, so the camera starts fast and eases in. A 0.02 s
    // frame covers 0.02 x 7 = 0.14 of what is left.
    cam->SetRotation(Quaternion::Slerp(cam->rotation(), Quaternion::LookRotation(to), Time::deltaTime() * 7.f));
}

// Stays silent when the object has no audio source or the scene names no clip, so callers need no
// checks of their own.
void MenuHolder::PlayClip(const AssetRef<AudioClip>& clip) {
    if (audSorce && clip.asset) audSorce->PlayOneShot(clip);
}

void MenuHolder::SetCanvasPages(int pgCntr) {
    PlayClip(clickSound);
    // Set before the coroutines below are started, because HideNativeAds compares this value at
    // every check.
    pagesConter = pgCntr;
    // Exactly the page with this number is switched on; a number outside the list leaves all of
    // them off.
    for (size_t i = 0; i < canvsPages.size(); ++i)
        if (GameObject* page = canvsPages[i].get()) page->SetActive(static_cast<int>(i) == pgCntr);
    if (pgCntr == 1) {
        isWeponSelction = 1;
    } else {
        isWeponSelction = 0;
        // Opening the loading page starts the level load. The bar and the advert coroutine run
        // side by side, and LoadingStep does not wait for the advert.
        if (pgCntr == 6) {
            if (audSorce) audSorce->mute = true;
            loadingConter = 1;
            StartCoroutine(AdIsLoading(0));
        }
    }
    // Pages 0 to 3 keep the native advert hidden, while 4 and up show it, the loading page 6
    // included.
    if (pgCntr <= 3) {
        StartCoroutine(HideNativeAds());
    } else if (NativeAdView* ad = nativAd.get()) {
        ad->gameObject()->SetActive(true);
        ad->ShowView();
    }
}

void MenuHolder::SetLevelCounter(int index) {
    // Valid indexes run from 0 to the scene count minus 1: with five scenes, 4 is accepted and 5
    // is refused. The click sounds in both cases.
    if (index < 0 || index >= SceneManager::sceneCountInBuildSettings()) {
        Diag::Warning(transform()->Path() + ": MenuHolder.SetLevelCounter(" + std::to_string(index) +
                      ") is not a build index; the level choice is kept at " + std::to_string(lvlConter));
    } else {
        lvlConter = index;
    }
    PlayClip(clickSound);
}

void MenuHolder::RewardCoins() {
    PreferenceStore::SetInt(PreferenceKeys::Sikka, PreferenceStore::GetInt(PreferenceKeys::Sikka) + PreferenceKeys::MenuReward);
}

// Passing 1 picks the rewarded interstitial; any other value picks the plain one.
void MenuHolder::AdIsLoadingDirectly(int wichAd) { StartCoroutine(AdIsLoading(wichAd)); }

Routine MenuHolder::AdIsLoading(int isRewAd) {
    // The half-second screen appears only with a network and a screen object. Otherwise there is
    // no wait and the button is invoked at once.
    if (Reachability::internetReachability() != NetworkReachability::NotReachable) {
        if (GameObject* screen = adLoadindScrn.get()) {
            screen->SetActive(true);
            co_await WaitForSeconds(0.5f);
            // Looked up again after the wait, since the object may have gone in the meantime.
            if (GameObject* still = adLoadindScrn.get()) still->SetActive(false);
        }
    }
    // The advert is requested through whatever listens to the hidden button's click; nothing here
    // calls an advert service directly.
    if (Button* b = (isRewAd == 1 ? rewIntAdBtn : intAdBtn).get()) b->onClick.Invoke();
}

// Sixteen checks a second apart; each new low page starts its own, older ones run on beside it.
Routine MenuHolder::HideNativeAds() {
    for (int check = 0; check < 16; ++check) {
        // The first check comes without a wait, so sixteen checks span about 15 s.
        if (check > 0) co_await WaitForSeconds(1.f);
        // The page is tested anew each time, so a run started on a low page does not hide the
        // advert once the player is on page 4 or above.
        if (pagesConter <= 3)
            if (NativeAdView* ad = nativAd.get()) ad->HideView();
    }
}
