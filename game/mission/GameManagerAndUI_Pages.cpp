// Pages and what each page change does, pause and resume, the level clear, the loading bar's
// destination and the scene switch.
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/scene/Find.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CamPivotController.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/mission/LevelHooks.h"

using namespace engine;

// Searches the scene on each call instead of using camPivCntrolr, and may return null, so callers
// check the result.
CamPivotController* GameManagerAndUI::SceneRig() const { return FindObjectOfType<CamPivotController>(); }

// Exactly one page stays active. An index outside the list warns and then matches nothing, so
// every page goes off. An empty entry is reported only when it is the page asked for.
void GameManagerAndUI::SetPagesActive(int page) {
    if (page < 0 || page >= static_cast<int>(canvsPages.size()))
        WarnMissing("canvsPages[" + std::to_string(page) + "]");
    for (size_t i = 0; i < canvsPages.size(); ++i) {
        GameObject* go = canvsPages[i].get();
        if (!go) {
            if (static_cast<int>(i) == page) WarnMissing("canvsPages[" + std::to_string(i) + "]");
            continue;
        }
        go->SetActive(static_cast<int>(i) == page);
    }
}

// The one place where a page change gets its side effects; the blocks are independent, and a page
// may pass through several. Page 2, for example, pauses, then stops the countdown and enemies and
// starts an advert.
void GameManagerAndUI::DirectSetCanvasPages(int pgCntr) {
    // Set before the coroutines start, because HideMyNativeAds reads it at each check to decide
    // whether the panel goes.
    pagesConter = pgCntr;
    SetPagesActive(pgCntr);
    if (pgCntr == 2) Pause();
    if (pgCntr == 2 || pgCntr == 3 || pgCntr == 4) {
        isTimer = 0;
        isEnmyTagChek = 0;
        if (GameObject* enemies = Need(enmiesOnly, "enmiesOnly")) enemies->SetActive(false);
        if (CamPivotController* rig = SceneRig()) rig->EnableSlowmotion = false;
        // Page 3 passes 1, which invokes the rewarded interstitial button; pages 2 and 4 use the
        // plain one.
        StartCoroutine(AdIsLoading(pgCntr == 3 ? 1 : 0));
        ShowNativeBro();
    }
    if (pgCntr == 1) {
        Resume();
        if (CamPivotController* rig = SceneRig()) rig->EnableSlowmotion = true;
        if (GameObject* enemies = Need(enmiesOnly, "enmiesOnly")) enemies->SetActive(true);
        isEnmyTagChek = 1;
        isTimer = 1;
    }
    if (pgCntr == 5) {
        // Starts the loading bar; PassLoadingSwitchCounter chooses where the full bar leads.
        loadingConter = 1;
        if (GameObject* enemies = Need(enmiesOnly, "enmiesOnly")) enemies->SetActive(false);
        StartCoroutine(AdIsLoading(0));
        ShowNativeBro();
        isTimer = 0;
    }
    if (pgCntr == 0 || pgCntr == 1 || pgCntr == 6 || pgCntr == 7) StartCoroutine(HideMyNativeAds());
}

void GameManagerAndUI::CallSetCanvasPagesViaTime(int pgconter, float waitTime) {
    StartCoroutine(SetCanvasPagesViaTime(pgconter, waitTime));
}

// A later page change does not cancel this one: a failure scheduled before a resume still shows.
Routine GameManagerAndUI::SetCanvasPagesViaTime(int pgCntr, float wait) {
    co_await WaitForSeconds(wait);
    DirectSetCanvasPages(pgCntr);
}

// Silences the listener without touching the stored volume, which is what lets Resume restore it.
// The time scale is not changed here.
void GameManagerAndUI::Pause() {
    Component* objectives = cmnActions.get();
    if (objectives && LevelHooks::PauseObjectives) LevelHooks::PauseObjectives(*objectives);
    AudioListener::volume = 0.f;
}

// Undoes more than Pause does: it also resets the time scale and brings back player meshes and
// enemies, which other steps may have switched off.
void GameManagerAndUI::Resume() {
    Time::SetTimeScale(1.f);
    SetPlayerMeshesON_OFF(1);
    if (GameObject* enemies = Need(enmiesOnly, "enmiesOnly")) enemies->SetActive(true);
    // Back to the player's own volume: full volume here would throw the setting away on every pause.
    AudioListener::volume = PreferenceStore::GetFloat(PreferenceKeys::SoundVolume);
    Component* objectives = cmnActions.get();
    if (objectives && LevelHooks::ResumeObjectives) LevelHooks::ResumeObjectives(*objectives);
    if (LevelHooks::ClearDefeatLeftovers) LevelHooks::ClearDefeatLeftovers();
}

// The reward is stored at once, before any page change, and every call pays again, so call it once
// per cleared level. Page 7 shows for 2 seconds, then page 3 stops the countdown and enemies.
void GameManagerAndUI::LevelIsClearNow() {
    const int coins = PreferenceStore::GetInt(PreferenceKeys::Sikka);
    PreferenceStore::SetInt(PreferenceKeys::Sikka, coins + PreferenceKeys::LevelClearReward);
    DirectSetCanvasPages(7);
    CallSetCanvasPagesViaTime(3, 2.f);
}

void GameManagerAndUI::PassLoadingSwitchCounter(int getConter) {
    if (getConter < 0 || getConter > 2) {
        Diag::Warning(gameObject()->transform()->Path() + ": GameManagerAndUI.PassLoadingSwitchCounter(" +
                      std::to_string(getConter) + "): 0, 1 or 2 expected; the menu (0) is used");
        getConter = 0;
    }
    loadSwitchConter = getConter;
    // Replaying the level fills the bar at twice the rate: about 50 frames at 0.02 against 100 at
    // 0.01. This branch leaves MenuHolder::isFromNext as it was.
    if (getConter == 1) {
        StartCoroutine(AdIsLoading(0));
        fillSpeed = 0.02f;
    } else {
        fillSpeed = 0.01f;
        // Written for both menu destinations, so a plain return to the menu clears a 1 left by an
        // earlier choice of 2.
        MenuHolder::isFromNext = getConter == 2 ? 1 : 0;
    }
}

void GameManagerAndUI::SetSceneSwitch(int scenIndex) { SceneManager::LoadScene(scenIndex); }

// Only 1 shows the meshes; any other value hides them.
void GameManagerAndUI::SetPlayerMeshesON_OFF(int isOn) {
    for (size_t i = 0; i < playerMeshes.size(); ++i) {
        if (SkinnedMeshRenderer* mesh = playerMeshes[i].get()) mesh->SetEnabled(isOn == 1);
        else WarnMissing("playerMeshes[" + std::to_string(i) + "]");
    }
}
