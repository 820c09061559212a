/*
 * Counts the pointers holding a control and turns that count, together with interactability, into
 * a tint on its graphic. The tint is recomputed on presses, releases, enabling and every update,
 * so it needs no change notifications.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

BRAWLER_COMPONENT(Selectable, Component) {
    r.Field("interactable", &Selectable::interactable);
    r.Field("targetGraphic", &Selectable::targetGraphic);
    r.Field("normalColor", &Selectable::normalColor);
    r.Field("pressedColor", &Selectable::pressedColor);
    r.Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

Graphic* Selectable::tinted() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject()->GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
    Graphic* g = tinted();
    if (!g) return;
    // Disabled takes priority over pressed, even while a pointer is still down.
    if (!IsInteractable()) g->SetTint(disabledColor);
    else if (isPressed()) g->SetTint(pressedColor);
    else g->SetTint(normalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    ++pressCount_;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // A press refused by OnPointerDown was never counted, so its release must not push the count
    // below zero.
    if (pressCount_ > 0) --pressCount_;
    if (gameObject()) ApplyTint();
}

void Selectable::Awake() { RectTransform::Of(gameObject()); }
void Selectable::OnEnable() { ApplyTint(); }
// Canvas groups above may have changed; the tint follows without anyone telling the control.
void Selectable::Update() { ApplyTint(); }

void Selectable::OnDisable() {
    // Without this reset, a control disabled in mid-press would come back looking pressed.
    pressCount_ = 0;
    if (Graphic* g = tinted()) g->SetTint(Color::white());
}

}  // namespace engine
