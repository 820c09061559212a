#pragma once
// One on-screen button. It only records what the touch on it does; VelInputSystem reads the
// state once per frame and merges it with the device buttons. The went-down and released states
// last from their pointer event to the end of that same frame.
#include "engine/scene/SceneModule.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

class ButtonVirtual : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // Run-time state, read by VelInputSystem and MobileHUDAnimation (public by design: the
    // readers take the fields, not accessors).
    bool IsPressed = false;        // a touch is holding the button
    bool IsPressedVisual = false;  // same as IsPressed; the decorator reads this one
    bool IsPressedDown = false;    // pressed in the current frame
    bool IsPressedUp = false;      // released in the current frame

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    // A button hidden or switched off while held lets go at once, so no state sticks.
    void OnDisable() override;

    engine::Routine DisableIsPressedDownAtEndOfFrame();
    engine::Routine DisableIsPressedUpAtEndOfFrame();

private:
    void ReleaseSilently();
};
