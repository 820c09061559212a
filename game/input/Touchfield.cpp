#include "game/input/Touchfield.h"

#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(Touchfield, Component) {
    r.Field("TouchDistance", &Touchfield::TouchDistance);
    r.Field("PointerOld", &Touchfield::PointerOld);
    r.Field("PointerId", &Touchfield::PointerId);
    r.Field("Pressed", &Touchfield::Pressed);
}

void Touchfield::OnPointerDown(const PointerEventData& eventData) {
    Pressed = true;
    PointerId = eventData.pointerId;
    PointerOld = eventData.position;
}

void Touchfield::OnPointerUp(const PointerEventData&) { Pressed = false; }

void Touchfield::OnDisable() {
    Pressed = false;
    TouchDistance = Vector2::zero();
}

void Touchfield::Update() {
    if (!Pressed) {
        TouchDistance = Vector2::zero();
        return;
    }
    // The field follows its own finger by id: list positions shift when another finger lifts,
    // and reading by position would make the view jump to that other finger.
    Vector2 position = Input::mousePosition();
    for (const Touch& t : Input::touches()) {
        if (t.fingerId == PointerId) {
            position = t.position;
            break;
        }
    }
    TouchDistance = position - PointerOld;
    PointerOld = position;
}
