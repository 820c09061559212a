#pragma once
// The full-screen placeholder advert the game draws while the advertising service shows one:
// a panel over everything with the advert's kind, a countdown to its end and a close button.
// It follows the service every frame, so an advert asked for in one scene carries on in the next.
#include "engine/scene/SceneModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class AdvertOverlay : public engine::Component {
public:
    // Scene data.
    engine::Ref<engine::GameObject> panel;   // the full-screen panel, on while an advert shows
    engine::Ref<engine::Text> title;         // "Advert: rewarded video" and the like
    engine::Ref<engine::Text> countdown;     // seconds left, then what the advert came to
    engine::Ref<engine::Button> closeButton; // ends the advert

    void Update() override;
    void CloseAdvert();

    // The countdown line for what the service shows: "Reward in 4 s", "Ends in 3 s", then
    // "Reward earned" or "Advert over".
    static std::string CountdownText(bool rewarded, float remaining, bool watched);
};
