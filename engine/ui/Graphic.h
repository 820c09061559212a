#pragma once
// Base of everything a canvas draws (Image, Text). A graphic with raycastTarget set catches
// pointers over its rectangle, even where it is transparent.
#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
struct UIMeshContext;

class Graphic : public Component {
public:
    Color color = Color::white();  // 0..1 per channel, alpha included
    bool raycastTarget = true;     // catches pointers

    RectTransform* rectTransform() const;
    // The tint a control applies on top of color (pressed, disabled); white = none.
    Color tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }
    // color x tint x the inherited canvas group alpha.
    Color FinalColor(float groupAlpha) const;

    // Writes this graphic's triangles for the frame.
    virtual void PopulateMesh(const UIMeshContext& ctx) const = 0;

    void Awake() override;

private:
    Color tint_ = Color::white();
};

}  // namespace engine
