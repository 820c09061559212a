#include "engine/services/NativeAdView.h"

#include "engine/scene/Reflect.h"
#include "engine/services/AdService.h"

namespace engine {

BRAWLER_COMPONENT(NativeAdView, Component) {
    r.Field("view", &NativeAdView::view);
    r.Method("ShowView", &NativeAdView::ShowView);
    r.Method("HideView", &NativeAdView::HideView);
}

void NativeAdView::Start() { EnsureRequested(); }

// A page may ask for the view before the panel's object has ever been active (the panel starts
// hidden), so the first show or hide asks the service too.
void NativeAdView::EnsureRequested() {
    if (requested_) return;
    requested_ = true;
    filled_ = AdService::RequestNative();
    if (!filled_ && view) view->SetActive(false);
}

void NativeAdView::ShowView() {
    EnsureRequested();
    if (hasView()) view->SetActive(true);
}

void NativeAdView::HideView() {
    EnsureRequested();
    if (hasView()) view->SetActive(false);
}

}  // namespace engine
