#pragma once
// The level manager: one per level scene. It holds the class-wide handles many components share
// (the current player object, the view camera and its rest pose, the enemy-tag switch) and the
// per-level values the player, the input component and the camera rig read. Pages, countdown,
// head-up display and rewards join the class in their own files.
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Slider.h"

class ThirdPersonController;
class CamPivotController;

class GameManagerAndUI : public engine::Component {
public:
    // Scene data.
    engine::Ref<engine::AudioSource> mainAuioSrc;    // the level's one-shot sounds
    engine::Ref<engine::GameObject> enmiesOnly;      // parent of all enemies
    engine::Ref<engine::Slider> touchSenstivity;     // touch look sensitivity (the rig reads its value)
    engine::Ref<engine::Slider> aimCamSenstivity;    // look sensitivity while aiming
    engine::Ref<CamPivotController> camPivCntrolr;   // the camera rig: child 0 holds the view camera, child 1 its rest pose
    float camDistance = 0.f;                         // camera distance factor on foot
    float xAdjust = 0.f;                             // sideways camera offset factor
    float yAdjust = 0.f;                             // upward camera offset factor
    float Speed = 0.f;                               // level speed: m/s at speed factor 1
    float motorY_adjstDriv = 0.f;                    // upward camera offset factor on a motorcycle
    engine::Ref<ThirdPersonController> PlayerCharacter;  // the player; the first one found at start when empty
    bool IsMobile = false;                           // touch controls are in use (also set by the "touch" engine option)
    engine::Ref<engine::GameObject> MobileUIPanel;               // the whole touch-control panel
    engine::Ref<engine::GameObject> MobileButtonsPanel;          // touch buttons for moving on foot (optional)
    engine::Ref<engine::GameObject> MobileButtonsDrivingPanel;   // touch buttons for driving (optional)
    bool ControlMobilePanels = false;                // the touch-panel step runs; set 0.1 s after start

    // Class-wide: they live for the whole process and survive scene loads.
    static inline engine::Ref<engine::GameObject> mainPlayer;  // the object tagged "Player", looked up every frame
    static inline engine::Ref<engine::Camera> mainCam;         // the camera on the rig's child 0
    static inline engine::Ref<engine::Transform> camReset;     // the rig's child 1
    static inline int isEnmyTagChek = 1;                       // 1: the player gathers "Main SH" attackers under enmiesOnly

    // The level manager of the loaded scene, refilled after a scene change.
    static GameManagerAndUI* Instance();

    void Awake() override;
    void Start() override;
    void Update() override;
    void enable_mobile_panels_controll();

    // The engine option that switches a level to the touch layout on a desktop ("touch=1").
    static constexpr const char* kTouchOption = "touch";

private:
    void MobileUI();

    static inline engine::Ref<GameManagerAndUI> instance;
};
