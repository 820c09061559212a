/*
 * Leaving the app resets two stored preferences and returning reads them, so the choice to show an
 * advert passes through PreferenceStore, not through fields.
 */
#include "game/ads/MyOnAppOpenAd.h"

#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

namespace K = PreferenceKeys;

BRAWLER_COMPONENT(MyOnAppOpenAd, Component) {
    r.Field("appOpAdBtn", &MyOnAppOpenAd::appOpAdBtn);
    r.Method("PlayAppOpenAd", &MyOnAppOpenAd::PlayAppOpenAd);
}

void MyOnAppOpenAd::Start() {
    Transform* t = transform();
    // With no child the reference is null and PlayAppOpenAd does nothing.
    Button* first = t->childCount() > 0 ? t->GetChild(0)->gameObject()->GetComponent<Button>() : nullptr;
    appOpAdBtn = Ref<Button>(first);
}

void MyOnAppOpenAd::OnApplicationPause(bool paused) {
    if (paused) {
        PreferenceStore::Group group;
        PreferenceStore::SetInt(K::AppOpenAdSetting, 1);
        PreferenceStore::SetInt(K::IsRewarded, 0);
        return;
    }
    if (PreferenceStore::GetInt(K::AppOpenAdSetting) == 1) Invoke("PlayAppOpenAd", 1.f);
}

void MyOnAppOpenAd::OnApplicationQuit() { PreferenceStore::SetInt(K::AppOpenAd, 0); }

void MyOnAppOpenAd::PlayAppOpenAd() {
    // Read when the delay ends, not on return, so a reward stored within that second still stops
    // the advert.
    if (PreferenceStore::GetInt(K::IsRewarded) != 0) return;
    if (Button* b = appOpAdBtn.get()) b->onClick.Invoke();
}
