/*
 * Pointer events turn the touch position into _inputVector, and Horizontal and Vertical hand that
 * out, falling back to the device axes. A press is handled as a first drag, so press and movement
 * share one calculation, which also places the knob. Release and disabling both end in Centre,
 * which clears the deflection and gives the axes back to the device.
 */
#include "game/input/JoystickVirtual.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

BRAWLER_COMPONENT(JoystickVirtual, Component) {
    r.Field("JoystickMaxDistance", &JoystickVirtual::JoystickMaxDistance);
    r.Field("BackgroundImage", &JoystickVirtual::BackgroundImage);
    r.Field("JoystickImage", &JoystickVirtual::JoystickImage);
    r.Field("_inputVector", &JoystickVirtual::_inputVector);
    r.Field("IsPressed", &JoystickVirtual::IsPressed);
}

float JoystickVirtual::Horizontal() const {
    // The fallback is per axis: a stick pushed exactly straight up has x at 0, so the device can
    // still steer sideways.
    return _inputVector.x != 0.f ? _inputVector.x : Input::GetAxis("Horizontal");
}

float JoystickVirtual::Vertical() const {
    return _inputVector.z != 0.f ? _inputVector.z : Input::GetAxis("Vertical");
}

void JoystickVirtual::OnPointerDown(const PointerEventData& eventData) {
    IsPressed = true;
    // A touch away from the middle deflects the stick at once, before the finger moves.
    OnDrag(eventData);
}

void JoystickVirtual::OnDrag(const PointerEventData& eventData) {
    Image* background = BackgroundImage.get();
    RectTransform* area = background ? background->rectTransform() : nullptr;
    const Rect rect = area ? area->rect() : Rect{};
    // An empty rectangle must stop here, since its width and height are divisors below.
    if (!area || rect.width <= 0.f || rect.height <= 0.f) {
        if (!warnedBackground_) {
            warnedBackground_ = true;
            Diag::Warning("JoystickVirtual on '" + gameObject()->transform()->Path() +
                          "': field 'BackgroundImage' is " + (area ? "an empty rectangle" : "not set") +
                          "; the stick ignores its drags");
        }
        return;
    }
    Vector2 local;
    // Off the canvas (or edge-on to a world canvas): keep the last deflection.
    if (!RectTransform::ScreenPointToLocalPointInRectangle(area, eventData.position, eventData.pressEventCamera, local))
        return;

    // Example with a 200 by 200 background: a touch at local (-50, 150) gives px -0.25 and py
    // 0.75, so the vector is (0.5, 0, 0.5) and the knob sits 45 right and 45 up at the default
    // travel of 0.45.
    const float px = local.x / rect.width;
    const float py = local.y / rect.height;
    // Laid out with the background's pivot at its lower-right corner, this spans [-1, 1] on both axes.
    _inputVector = Vector3(2.f * px + 1.f, 0.f, 2.f * py - 1.f);
    // Corners and fingers outside the rectangle exceed length 1; they are cut back to the unit
    // circle with their direction kept. The upper right corner (1, 0, 1) becomes about (0.71, 0,
    // 0.71).
    if (_inputVector.magnitude() > 1.f) _inputVector = _inputVector.normalized();

    // The knob is optional and is placed from the capped vector, so it stays within its travel
    // however far the finger goes.
    if (Image* knob = JoystickImage.get())
        if (RectTransform* knobRect = knob->rectTransform())
            knobRect->anchoredPosition = Vector2(_inputVector.x * rect.width * JoystickMaxDistance,
                                                 _inputVector.z * rect.height * JoystickMaxDistance);
}

void JoystickVirtual::OnPointerUp(const PointerEventData&) { Centre(); }

void JoystickVirtual::OnDisable() { Centre(); }

// Does not depend on the background, so the stick can be reset even when its drags are ignored.
void JoystickVirtual::Centre() {
    IsPressed = false;
    _inputVector = Vector3::zero();
    if (Image* knob = JoystickImage.get())
        if (RectTransform* knobRect = knob->rectTransform()) knobRect->anchoredPosition = Vector2::zero();
}
