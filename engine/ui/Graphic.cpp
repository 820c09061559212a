/*
 * Registers the scene fields common to drawn elements, then gives subclasses rectangle lookup and
 * colour mixing.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

BRAWLER_COMPONENT(Graphic, Component) {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Color Graphic::FinalColor(float groupAlpha) const {
    Color c = color * tint_;
    // Only alpha takes the group factor: 0.8 in a group at 0.5 becomes 0.4.
    c.a *= groupAlpha;
    return c;
}

void Graphic::Awake() { RectTransform::Of(gameObject()); }

}  // namespace engine
