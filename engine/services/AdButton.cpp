#include "engine/services/AdButton.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

namespace engine {

BRAWLER_ENUM(engine::AdKind, "AdKind",
             ({{"AppOpen", 0}, {"Interstitial", 1}, {"RewardedInterstitial", 2}, {"RewardedVideo", 3}, {"Native", 4}}));

BRAWLER_COMPONENT(AdButton, Component) {
    r.Field("Kind", &AdButton::Kind);
    r.Field("onRewarded", &AdButton::onRewarded);
    r.Method("ShowAd", &AdButton::ShowAd);
}

void AdButton::ShowAd() {
    if (Kind == AdKind::Native) {
        Diag::Warning(transform()->Path() + ": AdButton.Kind is Native; native adverts are NativeAdView's, nothing asked");
        lastOutcome_ = AdOutcome::NoFill;
        return;
    }
    // The reward may come after this scene is gone (an advert outlives the page that asked):
    // then there is nobody left to pay, and nothing runs.
    Ref<AdButton> self(this);
    lastOutcome_ = AdService::Show(Kind, [self] {
        if (AdButton* b = self.get()) b->onRewarded.Invoke();
    });
}

}  // namespace engine
