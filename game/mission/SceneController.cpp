/*
 * Polls the keys and the player's death flag each frame; both the P key and the death path end in
 * ResetLevel, one directly and the other through a delayed call by name. Each path has its own
 * switch, and the keys work without a player.
 */
#include "game/mission/SceneController.h"

#include "engine/input/Input.h"
#include "engine/scene/Application.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(SceneController, Component) {
    using S = SceneController;
    r.Field("pl", &S::pl);
    r.Field("ResetLevelWhenPlayerDie", &S::ResetLevelWhenPlayerDie);
    r.Field("SecondsToReset", &S::SecondsToReset);
    r.Field("ExitGameWhenPressEsc", &S::ExitGameWhenPressEsc);
    r.Field("ResetLevelWhenPressP", &S::ResetLevelWhenPressP);
    r.Method("ResetLevel", &S::ResetLevel);
}

void SceneController::Start() {
    if (!pl) pl = FindObjectOfType<ThirdPersonController>();
}

void SceneController::Update() {
    if (Input::GetKeyDown(KeyCode::Escape) && ExitGameWhenPressEsc) Application::Quit();
    if (Input::GetKeyDown(KeyCode::P) && ResetLevelWhenPressP) ResetLevel();
    ThirdPersonController* player = pl.get();
    // IsDead holds over many frames, so the IsInvoking test keeps one pending reload instead of
    // queuing another every frame.
    if (player && player->IsDead && ResetLevelWhenPlayerDie && !IsInvoking("ResetLevel"))
        Invoke("ResetLevel", SecondsToReset);
}

void SceneController::ResetLevel() {
    Scene* active = SceneManager::GetActiveScene();
    if (!active) return;
    // Loading the active scene by its own name restarts it.
    SceneManager::LoadScene(active->name());
}
