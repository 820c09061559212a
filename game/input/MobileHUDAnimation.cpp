/*
 * Eases the size of on-screen buttons and the stick image toward a pressed or an idle scale, one
 * step per frame. Start collects the buttons and resolves their images into a second list, and
 * Update walks both lists by the same index, so Start has to run first and the two orders must
 * stay matched. The stick is handled separately after the buttons, from its own pressed flag.
 */
#include "game/input/MobileHUDAnimation.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(MobileHUDAnimation, Component) {
    r.Field("SimulationSpeed", &MobileHUDAnimation::SimulationSpeed);
    r.Field("NormalColor", &MobileHUDAnimation::NormalColor);
    r.Field("PressedColor", &MobileHUDAnimation::PressedColor);
    r.Field("NormalScale", &MobileHUDAnimation::NormalScale);
    r.Field("PressedScale", &MobileHUDAnimation::PressedScale);
    r.Field("Joystick", &MobileHUDAnimation::Joystick);
    r.Field("RunButtonRight", &MobileHUDAnimation::RunButtonRight);
    r.Field("PickupButton", &MobileHUDAnimation::PickupButton);
    r.Field("_joystickimage", &MobileHUDAnimation::_joystickimage);
    r.Field("MobileButtons", &MobileHUDAnimation::MobileButtons);
    r.Field("ImageButtons", &MobileHUDAnimation::ImageButtons);
}

void MobileHUDAnimation::Start() {
    if (MobileButtons.empty())
        for (ButtonVirtual* b : gameObject()->GetComponentsInChildren<ButtonVirtual>()) MobileButtons.emplace_back(b);
    // Filled with nulls to the same length first, so a missing button or one without an Image
    // leaves a gap instead of shifting the later indexes.
    ImageButtons.assign(MobileButtons.size(), nullptr);
    for (size_t i = 0; i < MobileButtons.size(); ++i)
        if (ButtonVirtual* b = MobileButtons[i].get()) ImageButtons[i] = b->GetComponent<Image>();
    _joystickimage = Joystick ? Joystick->GetComponent<Image>() : nullptr;
    if (RunButtonRight) RunButtonRight = RunButtonRight->GetComponent<Image>();
}

// With the default speed 3 and a 0.02 s frame, t is 0.06, so a pressed button at scale 1 moves to
// 1.009 on its way to 1.15. A frame longer than a third of a second clamps t to 1 and lands on the
// target without overshooting.
void MobileHUDAnimation::Update() {
    // Real time: the controls keep answering during slow motion and pause.
    const float t = Mathf::Clamp01(SimulationSpeed * Time::unscaledDeltaTime());
    const Vector3 pressed(PressedScale, PressedScale, PressedScale);
    const Vector3 normal(NormalScale, NormalScale, NormalScale);
    const Image* pickup = PickupButton.get();
    const bool shrinkBack = static_cast<bool>(RunButtonRight);
    // The shorter length bounds the loop, so buttons added to the list after Start are skipped
    // rather than read past the images.
    const size_t n = std::min(MobileButtons.size(), ImageButtons.size());
    for (size_t i = 0; i < n; ++i) {
        const ButtonVirtual* button = MobileButtons[i].get();
        Image* image = ImageButtons[i].get();
        if (!button || !image || image == pickup) continue;
        Transform* tr = image->transform();
        if (button->IsPressedVisual) tr->SetLocalScale(Vector3::Lerp(tr->localScale(), pressed, t));
        else if (shrinkBack) tr->SetLocalScale(Vector3::Lerp(tr->localScale(), normal, t));
    }
    if (Image* knobBase = _joystickimage.get()) {
        Transform* tr = knobBase->transform();
        const bool held = Joystick && Joystick->IsPressed;
        tr->SetLocalScale(Vector3::Lerp(tr->localScale(), held ? pressed : normal, t));
    }
}
