// The level manager reaches the native advert panel on its nativAd object through its hooks;
// the panel is the advertising service's NativeAdView.
#include "engine/services/NativeAdView.h"
#include "game/mission/LevelHooks.h"

using namespace engine;

namespace {

void ShowNative(GameObject& holder) {
    if (auto* view = holder.GetComponent<NativeAdView>()) view->ShowView();
}

// A holder without an advert view behind it goes itself, so it never covers play.
void HideNative(GameObject& holder) {
    if (auto* view = holder.GetComponent<NativeAdView>()) view->HideView();
    else if (holder.activeSelf()) holder.SetActive(false);
}

[[maybe_unused]] const bool kNativeHooks = [] {
    LevelHooks::ShowNativeView = &ShowNative;
    LevelHooks::HideNativeView = &HideNative;
    return true;
}();

}  // namespace
