/*
 * Mirrors the advert AdService is showing into a panel: Update hides the panel when there is none
 * and otherwise shows it and rewrites its texts, while CloseAdvert only tells the service, leaving
 * the panel to a later Update.
 */
#include "game/ads/AdvertOverlay.h"

#include <cmath>
#include <string>

#include "engine/scene/Reflect.h"
#include "engine/services/AdService.h"

using namespace engine;

BRAWLER_COMPONENT(AdvertOverlay, Component) {
    r.Field("panel", &AdvertOverlay::panel);
    r.Field("title", &AdvertOverlay::title);
    r.Field("countdown", &AdvertOverlay::countdown);
    r.Field("closeButton", &AdvertOverlay::closeButton);
    r.Method("CloseAdvert", &AdvertOverlay::CloseAdvert);
}

std::string AdvertOverlay::CountdownText(bool rewarded, float remaining, bool watched) {
    if (watched) return rewarded ? "Reward earned" : "Advert over";
    // Rounds up, so 4.2 s left reads as 5 and 0 appears only when no time is left; negative time
    // counts as 0.
    const int seconds = static_cast<int>(std::ceil(std::max(0.f, remaining)));
    return std::string(rewarded ? "Reward in " : "Ends in ") + std::to_string(seconds) + " s";
}

void AdvertOverlay::Update() {
    const auto& showing = AdService::current();
    GameObject* p = panel.get();
    if (!showing) {
        if (p && p->activeSelf()) p->SetActive(false);
        return;
    }
    if (p && !p->activeSelf()) p->SetActive(true);
    const bool rewarded = AdService::IsRewarded(showing->kind);
    if (Text* t = title.get()) t->text = std::string("Advert: ") + AdService::KindName(showing->kind);
    if (Text* c = countdown.get()) c->text = CountdownText(rewarded, showing->remaining, showing->watched);
}

void AdvertOverlay::CloseAdvert() { AdService::Close(); }
