#pragma once
// The on-screen movement stick: the background's rectangle is the input area, the knob follows
// the finger up to JoystickMaxDistance of the background's size. While centred it hands over to
// the device axes "Horizontal" and "Vertical".
#include "engine/core/Vector3.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/Image.h"

class JoystickVirtual : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IDragHandler,
                        public engine::IPointerUpHandler {
public:
    // Scene data.
    float JoystickMaxDistance = 0.45f;        // knob travel, fraction of the background's size
    engine::Ref<engine::Image> BackgroundImage;  // the stick's base; its rectangle is the input area
    engine::Ref<engine::Image> JoystickImage;    // the knob

    // Run-time state (read by the decorator and VelInputSystem).
    engine::Vector3 _inputVector{0, 0, 0};  // x horizontal, z vertical, y 0; length <= 1
    bool IsPressed = false;                 // a touch is on the stick

    engine::Vector3 InputVector() const { return _inputVector; }
    float Horizontal() const;  // -1..1; the device axis "Horizontal" while x is 0
    float Vertical() const;    // -1..1; the device axis "Vertical" while z is 0

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnDrag(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    // Every pixel of travel counts, from the first movement.
    bool UseDragThreshold() const override { return false; }
    // A stick hidden while held is centred at once.
    void OnDisable() override;

private:
    void Centre();
    bool warnedBackground_ = false;  // one diagnostic per stick for a missing or empty background
};
