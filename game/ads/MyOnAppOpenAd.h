#pragma once
// Shows an app-open advert 1 s after every return to the game, unless the ammunition reward was
// paid while the game was away (the player was watching the rewarded video).
#include "engine/scene/SceneModule.h"
#include "engine/ui/Button.h"

class MyOnAppOpenAd : public engine::Component {
public:
    // Scene data; at start, the button on the component's first child.
    engine::Ref<engine::Button> appOpAdBtn;  // its click asks for the app-open advert

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void PlayAppOpenAd();
};
