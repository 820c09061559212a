#pragma once
// The advertising service's show operation as scene data wires it: a hidden button's click
// runs ShowAd, which asks the service for an advert of this component's kind; when a rewarded
// kind is watched to its end, onRewarded runs (the scene binds the game's reward handler there).
#include "engine/scene/SceneEvent.h"
#include "engine/scene/SceneModule.h"
#include "engine/services/AdService.h"

namespace engine {

class AdButton : public Component {
public:
    // Scene data.
    AdKind Kind = AdKind::Interstitial;  // AppOpen, Interstitial, RewardedInterstitial, RewardedVideo
    SceneEvent onRewarded;               // runs once per rewarded advert watched to its end

    void ShowAd();
    // What the last request came to (tests, overlay).
    AdOutcome lastOutcome() const { return lastOutcome_; }

private:
    AdOutcome lastOutcome_ = AdOutcome::NoFill;
};

}  // namespace engine
