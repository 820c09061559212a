#include "game/mission/GameManagerAndUI.h"

#include "engine/core/Log.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInputSystem.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(GameManagerAndUI, Component) {
    r.Field("mainAuioSrc", &GameManagerAndUI::mainAuioSrc);
    r.Field("enmiesOnly", &GameManagerAndUI::enmiesOnly);
    r.Field("touchSenstivity", &GameManagerAndUI::touchSenstivity);
    r.Field("aimCamSenstivity", &GameManagerAndUI::aimCamSenstivity);
    r.Field("camPivCntrolr", &GameManagerAndUI::camPivCntrolr);
    r.Field("camDistance", &GameManagerAndUI::camDistance);
    r.Field("xAdjust", &GameManagerAndUI::xAdjust);
    r.Field("yAdjust", &GameManagerAndUI::yAdjust);
    r.Field("Speed", &GameManagerAndUI::Speed);
    r.Field("motorY_adjstDriv", &GameManagerAndUI::motorY_adjstDriv);
    r.Field("PlayerCharacter", &GameManagerAndUI::PlayerCharacter);
    r.Field("IsMobile", &GameManagerAndUI::IsMobile);
    r.Field("MobileUIPanel", &GameManagerAndUI::MobileUIPanel);
    r.Field("MobileButtonsPanel", &GameManagerAndUI::MobileButtonsPanel);
    r.Field("MobileButtonsDrivingPanel", &GameManagerAndUI::MobileButtonsDrivingPanel);
    r.Field("ControlMobilePanels", &GameManagerAndUI::ControlMobilePanels);
    r.Method("enable_mobile_panels_controll", &GameManagerAndUI::enable_mobile_panels_controll);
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

}  // namespace

GameManagerAndUI* GameManagerAndUI::Instance() {
    if (!instance) instance = FindObjectOfType<GameManagerAndUI>();
    return instance.get();
}

void GameManagerAndUI::Awake() {
    // A desktop run asked for the touch layout (--touch): the level plays as on a phone. Read at
    // wake-up so the input component, the player and the rig all see it from their first frame.
    const auto& options = Application::config().options;
    if (auto it = options.find(kTouchOption); it != options.end() && it->second == "1") IsMobile = true;
}

void GameManagerAndUI::Start() {
    isEnmyTagChek = 1;
    // The touch controls must stay active through everyone's wake-up lookups; the panel step
    // hides them a moment later on devices that do not use them.
    Invoke("enable_mobile_panels_controll", 0.1f);
    if (!PlayerCharacter) PlayerCharacter = FindObjectOfType<ThirdPersonController>();
    if (CamPivotController* rig = camPivCntrolr.get()) {
        Transform* t = rig->transform();
        if (t->childCount() >= 2) {
            mainCam = t->GetChild(0)->GetComponent<Camera>();
            camReset = t->GetChild(1);
        } else {
            Diag::Error(t->Path() + ": GameManagerAndUI.camPivCntrolr: the rig needs two children (view camera, rest pose)");
        }
    }
}

void GameManagerAndUI::Update() {
    mainPlayer = FindWithTag("Player");
    MobileUI();
}

void GameManagerAndUI::enable_mobile_panels_controll() { ControlMobilePanels = true; }

void GameManagerAndUI::MobileUI() {
    if (!ControlMobilePanels) return;
    if (!IsMobile) {
        if (GameObject* panel = MobileUIPanel.get(); panel && panel->activeSelf()) panel->SetActive(false);
        return;
    }
    const bool driving = PlayerCharacter && PlayerCharacter->IsDriving;
    if (GameObject* onFoot = MobileButtonsPanel.get(); onFoot && onFoot->activeSelf() == driving) onFoot->SetActive(!driving);
    if (GameObject* drive = MobileButtonsDrivingPanel.get(); drive && drive->activeSelf() != driving) drive->SetActive(driving);
}
