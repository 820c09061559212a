#pragma once
// The main menu: coin balance, the character and weapon shop, level choice behind a loading
// bar, the settings sliders and quality choice, links and exit, and the menu's advert steps.
// Two of its class-wide fields link the menu and the level across scene loads: the character
// the player picked (the level activates it) and whether the menu reopens on its level page.
//
// Split by subject: MenuHolder.cpp (registration, start, the frame step, pages, adverts),
// MenuHolder_Shop.cpp (browsing, locks and purchases), MenuHolder_Settings.cpp (sliders,
// quality, links, exit).
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneModule.h"
#include "engine/services/NativeAdView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class MenuHolder : public engine::Component {
public:
    // Scene data.
    std::vector<engine::Ref<engine::GameObject>> canvsPages;    // menu pages by number; 6 is the loading page
    std::vector<engine::Ref<engine::GameObject>> playersHolder; // display model per character (0..2)
    std::vector<engine::Ref<engine::GameObject>> weponsHolder;  // display model per weapon (0..4)
    std::vector<engine::Ref<engine::Transform>> stayPoints;     // kept for scene data; nothing reads it
    std::vector<engine::Ref<engine::Transform>> lookPoints;     // 0: where the camera turns on the weapon page
    engine::Ref<engine::Transform> mainCam;                     // the menu camera
    engine::Ref<engine::Transform> playerSelPoint;              // kept for scene data; nothing reads it
    engine::AssetRef<engine::AudioClip> clickSound;             // page change and level choice
    engine::AssetRef<engine::AudioClip> errorSound;             // failed purchase
    engine::AssetRef<engine::AudioClip> SuccessFulSound;        // successful purchase
    engine::Ref<engine::Image> loadBar;                         // loading bar, fill 0..1
    engine::Ref<engine::GameObject> rightPlayerBtn;             // next character
    engine::Ref<engine::GameObject> lefttPlayerBtn;             // previous character
    engine::Ref<engine::GameObject> buyPlayrBtn;
    engine::Ref<engine::GameObject> playrPriceBox;
    engine::Ref<engine::GameObject> playrSlctBtn;
    engine::Ref<engine::GameObject> rightWeponBtn;              // next weapon
    engine::Ref<engine::GameObject> leftWeponBtn;               // previous weapon
    engine::Ref<engine::GameObject> buyWeponBtn;
    engine::Ref<engine::GameObject> WeponPriceBox;
    engine::Ref<engine::GameObject> WeponSlctBtn;
    engine::Ref<engine::GameObject> lvlNextBtn;                 // kept for scene data; nothing reads it
    engine::Ref<engine::GameObject> alreadyBoughtPlayr;         // owned badge, character page
    engine::Ref<engine::GameObject> alreadyBoughtWepon;         // owned badge, weapon page
    engine::Ref<engine::Text> whatIsPlyrPric;                   // character price, bare number
    engine::Ref<engine::Text> notEnoughSikkay;                  // purchase message; its Animation has "Indicator Anim"
    engine::Ref<engine::Text> whatIsWeponPric;                  // weapon price, bare number
    engine::Ref<engine::Text> sikkay;                           // coin balance
    engine::Ref<engine::Slider> touchSenstivity;                // look sensitivity
    engine::Ref<engine::Slider> aimCamSenstivity;               // look sensitivity while aiming
    engine::Ref<engine::Slider> SoundSlider;                    // master volume 0..1

    // Class-wide: they live for the whole process and survive scene loads.
    static inline int pagesConter = 0;      // current menu page
    static inline int loadingConter = 0;    // 1 while the loading bar runs
    static inline int lvlConter = 0;        // build index of the level to load
    static inline int playrConter = 0;      // browsed character; the level activates it; 0 at menu start
    static inline int weponConter = 0;      // browsed weapon; 0 at menu start
    static inline int isWeponSelction = 0;  // 1 while the weapon page is up
    static inline int isFromNext = 0;       // 1: open the menu on its level page (3) instead of 0

    engine::Ref<engine::Button> intAdBtn;         // hidden; its click asks for an interstitial advert
    engine::Ref<engine::Button> rewIntAdBtn;      // hidden; its click asks for a rewarded interstitial
    engine::Ref<engine::GameObject> adLoadindScrn;  // short advert-loading screen
    engine::Ref<engine::NativeAdView> nativAd;    // native advert panel of pages 4 and up

    // The last character and weapon indexes.
    static constexpr int kLastPlayer = 2;
    static constexpr int kLastWeapon = 4;

    void Start() override;
    void Update() override;

    void SetCanvasPages(int pgCntr);
    void SetLevelCounter(int index);
    void RightPlayer();
    void LeftPlayer();
    void RightWeapon();
    void LefttWeapon();
    void GetLockButtonsPlayer();
    void GetLockButtonsWeapon();
    void BuyYourPlayer();
    void BuyYourWeaPon();
    void RewardCoins();
    void AdIsLoadingDirectly(int wichAd);
    engine::Routine AdIsLoading(int isRewAd);
    engine::Routine HideNativeAds();

    // Settings (MenuHolder_Settings.cpp).
    void SetTouchSenstivity();
    void SetAimCamSenstivity();
    void SoundVolume();
    void GraphicQuality(int level);
    void GameExit();
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();

    // A purchase as the store sees it: when "Sikka" holds at least the price, the coins go down
    // and the item's key becomes 1 in one group (both reach the file or neither does). False,
    // with nothing written, when the coins do not reach.
    static bool Purchase(const std::string& boughtKey, int price);

private:
    void LoadingStep();
    void WeaponCameraStep();
    void StartSettings();
    void PlayClip(const engine::AssetRef<engine::AudioClip>& clip);
    void ShowPurchaseMessage(const char* message);
    void Browse(int& counter, int step, int last, const char* selectionKey,
                std::vector<engine::Ref<engine::GameObject>>& holders, engine::Ref<engine::GameObject>& nextBtn,
                engine::Ref<engine::GameObject>& previousBtn);
    void RefreshLock(int index, const std::string& boughtKey, engine::Text* price, engine::GameObject* buy,
                     engine::GameObject* priceBox, engine::GameObject* select, engine::GameObject* badge);

    engine::Canvas* thisCanvas = nullptr;     // fetched at start
    engine::AudioSource* audSorce = nullptr;  // fetched at start
    int noBarFrames_ = 0;                     // loading frames counted when the scene has no bar
};
