#pragma once
// The start-up logo: shown once per run of the app, the first time its scene loads; later loads
// of that scene in the same run drop the logo canvas at once and show the main canvas. It sits
// on a child of the logo canvas; the logo's clip calls AppOpenAd and DestroyLogoWaliCanvas.
#include "engine/scene/SceneModule.h"
#include "engine/ui/Button.h"

class StartAnimAppOpSetting : public engine::Component {
public:
    // Scene data.
    engine::Ref<engine::GameObject> mainCanv;  // the scene's main canvas, hidden while the logo plays
    engine::Ref<engine::Button> appOpAdBtn;    // its click asks for the app-open advert

    // The logo has been shown in this process. The stored "AppOpenAd" is cleared only by a clean
    // close, so a run that was killed would otherwise never show the logo (or its advert) again.
    static inline bool shownThisRun = false;

    void Awake() override;
    void DestroyLogoWaliCanvas();
    void AppOpenAd();
};
