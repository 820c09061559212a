#pragma once
// Base of the controls (Button, Slider): whether pointers may work it, and the tint its
// target graphic shows while pressed or disabled. A control is interactable when its own flag
// and every canvas group above it allow it.
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;                             // tinted; none = the graphic on this object
    Color normalColor = Color::white();                     // tint when idle
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};       // tint while a pointer holds it
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};    // tint when not interactable

    bool IsInteractable() const;
    bool isPressed() const { return pressCount_ > 0; }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

protected:
    void ApplyTint();
    Graphic* tinted() const;

private:
    int pressCount_ = 0;  // pointers holding it
};

}  // namespace engine
