/*
 * Both paths out of Awake end in DestroyLogoWaliCanvas: a repeat load calls it at once, while the
 * first load hides the main canvas and relies on a later call to bring it back.
 */
#include "game/ads/StartAnimAppOpSetting.h"

#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

BRAWLER_COMPONENT(StartAnimAppOpSetting, Component) {
    r.Field("mainCanv", &StartAnimAppOpSetting::mainCanv);
    r.Field("appOpAdBtn", &StartAnimAppOpSetting::appOpAdBtn);
    r.Method("DestroyLogoWaliCanvas", &StartAnimAppOpSetting::DestroyLogoWaliCanvas);
    r.Method("AppOpenAd", &StartAnimAppOpSetting::AppOpenAd);
}

void StartAnimAppOpSetting::Awake() {
    if (shownThisRun) {
        DestroyLogoWaliCanvas();
        return;
    }
    shownThisRun = true;
    PreferenceStore::SetInt(PreferenceKeys::AppOpenAd, 1);
    if (GameObject* main = mainCanv.get()) main->SetActive(false);
}

void StartAnimAppOpSetting::DestroyLogoWaliCanvas() {
    if (GameObject* main = mainCanv.get()) main->SetActive(true);
    Transform* parent = transform()->parent();
    // Destroying the parent takes this component with it, so the main canvas is switched on first;
    // without a parent nothing is destroyed.
    if (parent) Destroy(parent->gameObject());
}

void StartAnimAppOpSetting::AppOpenAd() {
    if (Button* b = appOpAdBtn.get()) b->onClick.Invoke();
}
