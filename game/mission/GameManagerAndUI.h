#pragma once
// The level manager: one per level scene. It wakes the character and the guns the player owns,
// applies the stored settings, counts the level's countdown down, keeps the head-up display
// (health, gun, crosshair and scope, interaction text, touch panels) current, switches the
// level's canvas pages with their side effects, pauses and resumes, pays for a cleared level and
// loads the next scene when the loading bar is full. It also holds the class-wide handles many
// components share (the current player object, the view camera and its rest pose, the enemy-tag
// switch and the level counters).
//
// Split by subject: GameManagerAndUI.cpp (registration, wake-up, start, the frame step),
// _Pages.cpp (pages, pause and resume, clear, loading, scene switch), _Hud.cpp (the per-frame
// display steps), _Settings.cpp (sliders, advert steps and rewards).
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class ThirdPersonController;
class CamPivotController;
class Touchfield;

class GameManagerAndUI : public engine::Component {
public:
    // Scene data.
    std::vector<engine::Ref<engine::GameObject>> canvsPages;   // full-screen pages by page index (0..8)
    std::vector<engine::Ref<engine::GameObject>> mainPlayers;  // one player object per shop character
    std::vector<engine::Ref<engine::GameObject>> weapons;      // one object per shop weapon; on when bought
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> playerMeshes;  // hidden during cut-scenes
    engine::Ref<engine::AudioSource> mainAuioSrc;    // the level's one-shot sounds
    engine::Ref<engine::GameObject> enmiesOnly;      // parent of all enemies; off under pause, results, failure, loading
    engine::Ref<engine::Image> loadingBar;           // filled image on the loading page, 0..1
    engine::Ref<engine::Button> watchVidBtn;         // offers a rewarded video when the gun is empty; clip "Watch video"
    engine::Ref<engine::Slider> touchSenstivity;     // touch look sensitivity (the rig reads its value)
    engine::Ref<engine::Slider> aimCamSenstivity;    // look sensitivity while aiming
    engine::Ref<engine::Slider> SoundSlider;         // master volume 0..1
    float countTimer = 0.f;                          // s left on the level's countdown
    engine::Ref<engine::Text> displayTime;           // shows the countdown as mm:ss
    int nosOfActvtisToClear = 0;                     // activity points to reach to clear the level
    int nosOfEnmisToClear = 0;                       // enemy kills also required
    engine::Ref<CamPivotController> camPivCntrolr;   // the camera rig: child 0 holds the view camera, child 1 its rest pose
    float camDistance = 0.f;                         // camera distance factor on foot
    float xAdjust = 0.f;                             // sideways camera offset factor
    float yAdjust = 0.f;                             // upward camera offset factor
    float Speed = 0.f;                               // level speed: m/s at speed factor 1
    float motorY_adjstDriv = 0.f;                    // upward camera offset factor on a motorcycle
    engine::Ref<ThirdPersonController> PlayerCharacter;  // the player; the first one found at start when empty
    engine::Ref<engine::Button> intAdBtn;            // its click handlers show an interstitial advert
    engine::Ref<engine::Button> rewIntAdBtn;         // its click handlers show a rewarded interstitial advert
    engine::Ref<engine::GameObject> adLoadindScrn;   // panel shown for 0.5 s before a full-screen advert
    engine::Ref<engine::GameObject> nativAd;         // the native advert panel of the level
    bool IsMobile = false;                           // touch controls are in use (also set by the "touch" engine option)
    bool HiddenAllUiWhenDie = false;                 // death leads to the failed page; also hides the crosshair
    bool HiddenUIWhenPressF2 = false;                // kept for scene data; nothing reads it
    engine::Ref<engine::GameObject> MobileUIPanel;               // the whole touch-control panel
    engine::Ref<engine::GameObject> MobileButtonsPanel;          // touch buttons for moving on foot
    engine::Ref<engine::GameObject> MobileButtonsDrivingPanel;   // touch buttons for driving
    bool ShowInteractText = false;                   // the interaction text step runs
    engine::Ref<engine::Text> InteractText;          // "Pick up weapon" / "Drive the vehicle"
    engine::Ref<Touchfield> MobileTouchfield;        // the look field; start: the one on the object named "Touch"
    bool ControlMobilePanels = false;                // the touch-panel step runs; set 0.1 s after start
    bool ScaleCrosshairWithPrecision = false;        // the crosshair step runs
    bool HiddenWhenDriving = false;                  // hide the crosshair while driving
    engine::Ref<engine::Image> Crosshair;
    float CrosshairSensibility = 0.15f;              // crosshair growth per unit of the gun's shot error
    engine::Vector3 CrosshairStartSize{1, 1, 1};     // the crosshair's local scale at start
    float CurrentSize = 1.f;                         // the crosshair's current uniform scale
    engine::Ref<engine::Image> Scope;                // scope overlay while aiming a scoped gun
    bool DisplayWeaponInformation = false;           // the weapon-information step runs
    engine::Ref<engine::Text> WeaponName;            // the gun's name
    engine::Ref<engine::Text> BulletsCount;          // "magazine/reserve" or "No ammo"
    bool DisplayHeatlhBar = false;                   // the health-bar step runs
    float fillSpeed = 0.01f;                         // loading bar fill added per frame (not per second)
    engine::Ref<engine::Image> HealthBar;            // filled image, 0..1 = health 0..100
    engine::Ref<engine::Component> cmnActions;       // the objective controller; start: the first one found
    int skipCounterIs = 1;                           // kept for scene data; nothing reads it

    // Class-wide: they live for the whole process and survive scene loads; Start resets the ones
    // marked "start".
    static inline engine::Ref<engine::GameObject> mainPlayer;  // the object tagged "Player", looked up every frame
    static inline engine::Ref<engine::Camera> mainCam;         // the camera on the rig's child 0 (start)
    static inline engine::Ref<engine::Transform> camReset;     // the rig's child 1 (start)
    static inline int isPlayerDead = 0;       // start: 0; 1 once the player's death has been handled
    static inline int isTimer = 1;            // start: 1; 1 while the countdown runs
    static inline int pagesConter = 0;        // the page shown last; never reset
    static inline int loadSwitchConter = 0;   // where the full bar leads: 0 menu, 1 this level again, 2 menu on its level page
    static inline int loadingConter = 0;      // start: 0; 1 while the loading bar fills
    static inline int enmyKillConter = 0;     // start: 0; kills toward nosOfEnmisToClear
    static inline int activtyPrfrmContr = 0;  // start: 0; activity points reached
    static inline int safeShot = 1;           // start: 1
    static inline int isEnmyTagChek = 1;      // start: 1; 1: the player gathers "Main SH" attackers under enmiesOnly

    // The level manager of the loaded scene, refilled when the one held is gone.
    static GameManagerAndUI* Instance();

    void Awake() override;
    void Start() override;
    void Update() override;

    // Pages (GameManagerAndUI_Pages.cpp).
    void DirectSetCanvasPages(int pgCntr);
    void CallSetCanvasPagesViaTime(int pgconter, float waitTime);
    engine::Routine SetCanvasPagesViaTime(int pgCntr, float wait);
    void Pause();
    void Resume();
    void LevelIsClearNow();
    void PassLoadingSwitchCounter(int getConter);
    void SetSceneSwitch(int scenIndex);
    void SetPlayerMeshesON_OFF(int isOn);

    // Settings, adverts and rewards (GameManagerAndUI_Settings.cpp).
    void SetTouchSenstivity();
    void SetAimCamSenstivity();
    void SoundVolume();
    void enable_mobile_panels_controll();
    void BulletsReward();
    void RewardInterstitialCoins();
    void ShowNativeBro();
    engine::Routine HideMyNativeAds();
    void AdIsLoadingDirectly(int wichAd);
    engine::Routine AdIsLoading(int isRewAd);

    // Per-frame display steps (GameManagerAndUI_Hud.cpp), called only by Update.
    void ControllCrosshair();
    void DisplayWeaponInfo();
    void DisplayHealth();
    void MobileUI();

    // The countdown text for a number of seconds: "{0:00}:{1:00}" of whole minutes and seconds.
    static std::string FormatCountdown(float seconds);

    // The engine option that switches a level to the touch layout on a desktop ("touch=1").
    static constexpr const char* kTouchOption = "touch";

private:
    void ActivateOwnedCharacter();
    void ActivateOwnedWeapons();
    void ApplyStoredSettings();
    void FindCameraHandles();
    void LoadingStep();
    void CountdownStep();
    void DeathStep();
    void InteractionTextStep();
    CamPivotController* SceneRig() const;
    void SetPagesActive(int page);
    // The referenced object, or null with one warning per field and level manager, so a missing
    // reference skips its step without flooding the log.
    template <class T>
    T* Need(const engine::Ref<T>& ref, const char* field) {
        if (T* p = ref.get()) return p;
        WarnMissing(field);
        return nullptr;
    }
    void WarnMissing(const std::string& field);

    std::set<std::string> warned_;

    static inline engine::Ref<GameManagerAndUI> instance;
};
