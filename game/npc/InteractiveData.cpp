/*
 * Counts hits on the attacker and, at the last one, runs the defeat cut-scene as a coroutine.
 * CallShootRifle is the entry point and starts ShootRifle while shootDelayControlr is 1.
 * ShootRifle closes that gate, swaps the attacker for its stunned copy, steps through the two
 * cameras and reopens the gate at the end. Meanwhile Update turns the cameras as long as
 * isBrugHurtShowdown is 1. The counters and flags are static, so they are shared class-wide and
 * outlive a component.
 */
#include "game/npc/InteractiveData.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/mission/LevelHooks.h"
#include "game/npc/CommonActionsLink.h"
#include "game/npc/DisabledSH.h"

using namespace engine;

BRAWLER_COMPONENT(InteractiveData, Component) {
    r.Field("disabledSH", &InteractiveData::disabledSH);
    r.Field("brugHurtCam", &InteractiveData::brugHurtCam);
    r.Field("hapyPlyrCam", &InteractiveData::hapyPlyrCam);
    r.Field("hapyPlyr", &InteractiveData::hapyPlyr);
    r.Field("hapyPlyrCamLookPoint", &InteractiveData::hapyPlyrCamLookPoint);
    r.Field("BrugtHealth", &InteractiveData::BrugtHealth);
    r.Method("CallShootRifle", &InteractiveData::CallShootRifle);
}

namespace {

// The level manager's resume puts away what the defeat left: the stunned copy and the happy
// player.
[[maybe_unused]] const bool kDefeatHook = [] {
    // The constant exists so that its initialiser installs this hook while the program's statics
    // are set up; no component has to register it.
    LevelHooks::ClearDefeatLeftovers = [] {
        if (InteractiveData::getDisabledBrugt) Destroy(InteractiveData::getDisabledBrugt.get());
        if (auto* data = FindObjectOfType<InteractiveData>())
            if (data->hapyPlyr) data->hapyPlyr->SetActive(false);
    };
    return true;
}();

void TurnToward(GameObject* camera, const Transform* lookPoint, float t) {
    if (!camera || !lookPoint) return;
    Transform* c = camera->transform();
    const Vector3 to = lookPoint->position() - c->position();
    // With the camera on top of its look point there is no direction to turn to, so the rotation
    // is kept.
    if (to.sqrMagnitude() < 1e-10f) return;
    // The step is a share of the remaining angle, so the turn slows as it nears the target: at 60
    // frames per second t is 3 / 60 = 0.05.
    c->SetRotation(Quaternion::Slerp(c->rotation(), Quaternion::LookRotation(to), t));
}

}  // namespace

void InteractiveData::Warn(const std::string& what) {
    Diag::Warning(transform()->Path() + ": InteractiveData " + what);
}

void InteractiveData::Start() {
    cmnActions = CommonActionsLink::FindFirst();
    // These statics survive a scene change. Without the reset, a level left during the cut-scene
    // would leave the next one ignoring hits.
    shootDelayControlr = 1;
    isBrugHurtShowdown = 0;
    audioSourceIndex = 1;
    howManySootsToFreez = 0;
    if (BrugtHealth) BrugtHealth->SetFillAmount(1.f);
}

void InteractiveData::Update() {
    if (isBrugHurtShowdown != 1) return;
    const float t = kCameraTurnRate * Time::deltaTime();
    if (auto* stunned = FindObjectOfType<DisabledSH>())
        TurnToward(brugHurtCam.get(), stunned->brugHurtCamLookPoint.get(), t);
    TurnToward(hapyPlyrCam.get(), hapyPlyrCamLookPoint.get(), t);
}

void InteractiveData::CallShootRifle() {
    if (shootDelayControlr == 1) StartCoroutine(ShootRifle());
}

Routine InteractiveData::ShootRifle() {
    howManySootsToFreez += 1;
    // 36 hits take 36 x 0.02778 = 1.00008 off a full bar, just enough to empty it on the stunning
    // hit.
    if (BrugtHealth) BrugtHealth->SetFillAmount(BrugtHealth->fillAmount() - kHitDamage);
    // The first 35 hits end here, before any wait; only the 36th goes on to the cut-scene.
    if (howManySootsToFreez < kHitsToStun) co_return;

    howManySootsToFreez = 0;
    // Closed before the first co_await, so bullets landing in the next six seconds cannot start a
    // second cut-scene.
    shootDelayControlr = 0;
    GameManagerAndUI* level = GameManagerAndUI::Instance();
    if (level) {
        level->SetPlayerMeshesON_OFF(0);
        level->DirectSetCanvasPages(0);
    }
    CommonActionsLink objectives(cmnActions.get());
    GameObject* attacker = objectives.mainSH();
    if (!attacker) Warn("found no objective controller with a mainSH; the stunned copy is not placed");
    else if (!disabledSH.asset) Warn("has no disabledSH template; the attacker is not replaced");
    else getDisabledBrugt = Instantiate(disabledSH, attacker->transform()->position(), attacker->transform()->rotation());
    // Comes after the copy has taken the attacker's pose, and also applies when no copy could be
    // made.
    if (attacker) attacker->SetActive(false);
    if (level && level->mainAuioSrc)
        if (auto clip = objectives.audioClip(6)) level->mainAuioSrc->PlayOneShot(clip);
    if (GameManagerAndUI::mainCam) GameManagerAndUI::mainCam->SetEnabled(false);
    if (brugHurtCam) brugHurtCam->SetActive(true);
    else Warn("has no brugHurtCam; the stunned attacker is not shown");
    // From here Update turns both cameras, including the celebration camera that is not switched
    // on until the second shot.
    isBrugHurtShowdown = 1;

    co_await WaitForSeconds(kShotLength);
    if (AudioSource* cheer = objectives.audioSource(12)) cheer->gameObject()->SetActive(true);
    if (brugHurtCam) brugHurtCam->SetActive(false);
    if (hapyPlyr) hapyPlyr->SetActive(true);
    if (hapyPlyrCam) hapyPlyrCam->SetActive(true);

    co_await WaitForSeconds(kShotLength);
    if (hapyPlyrCam) hapyPlyrCam->SetActive(false);
    isBrugHurtShowdown = 0;
    if (GameManagerAndUI::mainCam) GameManagerAndUI::mainCam->SetEnabled(true);
    // Six seconds have passed since level was read, so the instance is fetched again rather than
    // used from before the waits.
    if (GameManagerAndUI* now = GameManagerAndUI::Instance()) now->LevelIsClearNow();
    if (BrugtHealth) BrugtHealth->SetFillAmount(1.f);
    // The gate opens last: the level is cleared and the bar refilled while hits are still ignored.
    shootDelayControlr = 1;
}
