/*
 * Start schedules LoadNow by its registered name, and LoadNow passes BuildIndex to the scene
 * manager once the delay has run out.
 */
#include "game/mission/LoadSceneAfterDelay.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(LoadSceneAfterDelay, Component) {
    r.Field("BuildIndex", &LoadSceneAfterDelay::BuildIndex);
    r.Field("Delay", &LoadSceneAfterDelay::Delay);
    r.Method("LoadNow", &LoadSceneAfterDelay::LoadNow);
}

void LoadSceneAfterDelay::Start() {
    // The negated test also catches NaN, which fails every comparison.
    if (!(Delay >= 0.f)) {
        Diag::Warning(transform()->Path() + ": LoadSceneAfterDelay.Delay must be 0 or more; 0 used");
        Delay = 0.f;
    }
    Invoke("LoadNow", Delay);
}

void LoadSceneAfterDelay::LoadNow() { SceneManager::LoadScene(BuildIndex); }
