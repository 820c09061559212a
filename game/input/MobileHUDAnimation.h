#pragma once
// Makes pressed on-screen controls swell and released ones shrink back, on the touch layout's
// root. It eases by real frame time so the controls still answer during slow motion and pause.
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Image.h"
#include "game/input/ButtonVirtual.h"
#include "game/input/JoystickVirtual.h"

class MobileHUDAnimation : public engine::Component {
public:
    // Scene data.
    float SimulationSpeed = 3.f;                      // rate of the scale easing, per real second
    engine::Color NormalColor{1, 1, 1, 0.5f};         // idle colour (kept for the layout; not applied)
    engine::Color PressedColor{1, 1, 1, 1};           // pressed colour (kept for the layout; not applied)
    float NormalScale = 1.f;                          // uniform scale of an idle control
    float PressedScale = 1.15f;                       // uniform scale of a pressed control
    engine::Ref<JoystickVirtual> Joystick;            // the movement stick
    engine::Ref<engine::Image> RunButtonRight;        // released buttons shrink back only while set
    engine::Ref<engine::Image> PickupButton;          // left out of the swelling
    std::vector<engine::Ref<ButtonVirtual>> MobileButtons;  // empty: every active button below, at start

    // Run-time state, built once at start.
    engine::Ref<engine::Image> _joystickimage;        // the image on the stick's object
    std::vector<engine::Ref<engine::Image>> ImageButtons;  // image of MobileButtons[i], same index

    void Start() override;
    void Update() override;
};
