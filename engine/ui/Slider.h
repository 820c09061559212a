#pragma once
// A value between minValue and maxValue set by pressing or dragging along the slider. The fill
// rectangle stretches to the value and the handle sits on it; onValueChanged runs with the new
// value (as the argument of every bound operation) whenever it changes.
#include "engine/core/Ref.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneEvent.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;       // values snap to whole numbers
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;     // stretched from the start to the value
    Ref<RectTransform> handleRect;   // placed on the value; its parent is the drag area
    SceneEvent onValueChanged;       // with the new value

    // minValue..maxValue (the range is taken in order if the ends are swapped).
    float value() const;
    // Clamped (and rounded for wholeNumbers); onValueChanged runs when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 along the range.
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    bool UseDragThreshold() const override { return false; }

    void Awake() override;
    void OnEnable() override;

    static void Reflect(TypeBuilder<Slider>& r);

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void updateDrag(const PointerEventData& eventData);
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    RectTransform* dragArea() const;

    float value_ = 0.0f;
    Vector2 grabOffset_;  // where the handle was grabbed, so pressing it does not make it jump
};

}  // namespace engine
