#include "game/input/ButtonVirtual.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(ButtonVirtual, Component) {
    r.Field("IsPressed", &ButtonVirtual::IsPressed);
    r.Field("IsPressedVisual", &ButtonVirtual::IsPressedVisual);
    r.Field("IsPressedDown", &ButtonVirtual::IsPressedDown);
    r.Field("IsPressedUp", &ButtonVirtual::IsPressedUp);
}

void ButtonVirtual::OnPointerDown(const PointerEventData&) {
    IsPressed = true;
    IsPressedVisual = true;
    IsPressedDown = true;
    IsPressedUp = false;
    StartCoroutine(DisableIsPressedDownAtEndOfFrame());
}

void ButtonVirtual::OnPointerUp(const PointerEventData&) {
    // A release that reaches a hidden or switched-off button (the event system tells it at its
    // next dispatch) cannot run the end-of-frame sequence, so a released state would stick.
    if (!isActiveAndEnabled()) {
        ReleaseSilently();
        return;
    }
    IsPressed = false;
    IsPressedVisual = false;
    IsPressedDown = false;
    IsPressedUp = true;
    StartCoroutine(DisableIsPressedUpAtEndOfFrame());
}

void ButtonVirtual::OnDisable() { ReleaseSilently(); }

void ButtonVirtual::ReleaseSilently() {
    StopAllCoroutines();
    IsPressed = false;
    IsPressedVisual = false;
    IsPressedDown = false;
    IsPressedUp = false;
}

Routine ButtonVirtual::DisableIsPressedDownAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    IsPressedDown = false;
}

Routine ButtonVirtual::DisableIsPressedUpAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    IsPressedUp = false;
}
