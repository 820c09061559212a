/*
 * Exposes the button's click list and press operation to scene data, and sends pointer clicks
 * through the same check.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Reflect.h"

namespace engine {

BRAWLER_COMPONENT(Button, Selectable) {
    r.Field("onClick", &Button::onClick);
    r.Method("Press", &Button::Press);
}

void Button::Press() {
    if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace engine
