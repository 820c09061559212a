#pragma once
// A native advert panel: the service fills it once when it starts (or not: no fill, offline),
// and ShowView / HideView switch its drawn view. Without a filled view both do nothing, so a
// page that asks for the advert never shows an empty frame.
#include "engine/scene/SceneModule.h"

namespace engine {

class NativeAdView : public Component {
public:
    // Scene data.
    Ref<GameObject> view;  // the drawn advert (a child panel); shown and hidden, never destroyed

    void Start() override;
    void ShowView();
    void HideView();
    bool hasView() const { return filled_ && view.get() != nullptr; }

private:
    void EnsureRequested();
    bool requested_ = false;
    bool filled_ = false;
};

}  // namespace engine
