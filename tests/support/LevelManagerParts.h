#pragma once
// Gives a level manager built in code the display parts its start and frame steps write (the
// three settings sliders, the countdown text, the loading bar), wires the sliders to their
// handlers as a level scene does, so that a value a test sets is the stored setting that start
// loads back, and sets a countdown long enough that a test never runs into the time-out.
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/GameManagerAndUI.h"

namespace test {

inline void GiveLevelManagerItsParts(GameManagerAndUI& game, float countdownSeconds = 3600.f) {
    engine::Transform* parent = game.transform();
    engine::Ref<GameManagerAndUI> self(&game);
    auto slider = [&](engine::Ref<engine::Slider>& field, const char* name, void (GameManagerAndUI::*handler)()) {
        if (!field) {
            field = engine::GameObject::Create(name, parent)->AddComponent<engine::Slider>();
            field->SetValueWithoutNotify(1.f);
        }
        field->onValueChanged.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    slider(game.touchSenstivity, "TouchSenstivity", &GameManagerAndUI::SetTouchSenstivity);
    slider(game.aimCamSenstivity, "AimCamSenstivity", &GameManagerAndUI::SetAimCamSenstivity);
    slider(game.SoundSlider, "SoundSlider", &GameManagerAndUI::SoundVolume);
    if (!game.displayTime) game.displayTime = engine::GameObject::Create("Time", parent)->AddComponent<engine::Text>();
    if (!game.loadingBar) game.loadingBar = engine::GameObject::Create("LoadingBar", parent)->AddComponent<engine::Image>();
    engine::PreferenceStore::SetFloat(PreferenceKeys::TouchSenstivity, game.touchSenstivity->value());
    engine::PreferenceStore::SetFloat(PreferenceKeys::AimCamSenstivity, game.aimCamSenstivity->value());
    engine::PreferenceStore::SetFloat(PreferenceKeys::SoundVolume, game.SoundSlider->value());
    game.countTimer = countdownSeconds;
}

}  // namespace test
