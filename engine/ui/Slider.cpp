/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle. Pointer
 * input becomes a fraction along the drag area, then a value, and ends in the same setter that
 * code calls, which clamps, redraws and notifies. Scene data bypasses that setter, so waking
 * repairs the stored value before the first redraw.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

BRAWLER_ENUM(engine::Slider::Direction, "SliderDirection",
             ({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}}));

namespace engine {

BRAWLER_COMPONENT(Slider, Selectable) { Slider::Reflect(r); }

// A member function, so it can name the private value_. The "value" field is bound to the raw
// member, so writing it neither clamps nor notifies.
void Slider::Reflect(TypeBuilder<Slider>& r) {
    r.Field("minValue", &Slider::minValue);
    r.Field("maxValue", &Slider::maxValue);
    r.Field("wholeNumbers", &Slider::wholeNumbers);
    r.Field("direction", &Slider::direction);
    r.Field("fillRect", &Slider::fillRect);
    r.Field("handleRect", &Slider::handleRect);
    r.Field("value", &Slider::value_);
    r.Field("onValueChanged", &Slider::onValueChanged);
    r.Method("SetValue", &Slider::SetValue);
}

float Slider::clampValue(float v) const {
    // std::clamp requires its low bound not to exceed the high one, hence the sorting of swapped
    // ends.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float out = std::clamp(v, lo, hi);
    if (wholeNumbers) out = std::round(out);
    return out;
}

// Clamps on each read, so a range changed later is respected even though value_ is not rewritten.
float Slider::value() const { return std::isfinite(value_) ? clampValue(value_) : clampValue(minValue); }

void Slider::set(float v, bool notify) {
    if (!std::isfinite(v)) {
        Diag::Error("Slider '" + (gameObject() ? transform()->Path() : std::string("?")) +
                    "': value set to a non-finite number; kept " + std::to_string(value()));
        return;
    }
    const float before = value_;
    value_ = clampValue(v);
    // Visuals are updated before handlers run, so a handler sees the anchors for the new value.
    // Comparing after clamping means that setting 5 on a 0..1 slider already at 1 notifies nobody.
    if (gameObject()) updateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke(MethodArg(value_));
}

void Slider::SetValue(float v) { set(v, true); }
void Slider::SetValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. Swapped ends still work: from 10 to 0, the value 7.5 gives
    // -2.5 / -10 = 0.25.
    if (minValue == maxValue) return 0.0f;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (!std::isfinite(n)) return;
    SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::Awake() {
    Selectable::Awake();
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) {
        Diag::Error("Slider '" + transform()->Path() + "': minValue/maxValue must be finite; using 0..1");
        minValue = 0.0f, maxValue = 1.0f;
    }
    // Scene data writes the stored value directly; keep it in range without firing handlers.
    value_ = value();
    updateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    updateVisuals();
}

// Prefers the parent of the handle, then of the fill, because their anchors are fractions of that
// same rectangle.
RectTransform* Slider::dragArea() const {
    auto parentRect = [](const RectTransform* rt) -> RectTransform* {
        const GameObject* p = rt ? rt->gameObject()->ParentObject() : nullptr;
        return p ? p->GetComponent<RectTransform>() : nullptr;
    };
    if (RectTransform* h = parentRect(handleRect.get())) return h;
    if (RectTransform* f = parentRect(fillRect.get())) return f;
    return gameObject()->GetComponent<RectTransform>();
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    // Reversed directions measure from the far end: at n = 0.3 the handle sits at 0.7 and the fill
    // covers 0.7 to 1. Anchors on the other axis are left alone.
    const float along = reversed() ? 1.0f - n : n;
    if (RectTransform* f = fillRect.get()) {
        Vector2 mn = f->anchorMin, mx = f->anchorMax;
        mn[a] = reversed() ? along : 0.0f;
        mx[a] = reversed() ? 1.0f : along;
        f->anchorMin = mn, f->anchorMax = mx;
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 mn = h->anchorMin, mx = h->anchorMax;
        mn[a] = mx[a] = along;
        h->anchorMin = mn, h->anchorMax = mx;
    }
}

void Slider::OnPointerDown(const PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable()) return;
    // Cleared first so that a press on the track is not shifted by an earlier handle grab.
    grabOffset_ = Vector2::zero();
    Vector2 local;
    if (RectTransform* h = handleRect.get();
        h && RectTransform::ScreenPointToLocalPointInRectangle(h, eventData.position, eventData.pressEventCamera, local) &&
        h->rect().Contains(local)) {
        grabOffset_ = local - h->rect().center();
        return;  // grabbing the handle keeps the value until it moves
    }
    updateDrag(eventData);
}

void Slider::OnDrag(const PointerEventData& eventData) {
    if (IsInteractable()) updateDrag(eventData);
}

void Slider::updateDrag(const PointerEventData& eventData) {
    RectTransform* area = dragArea();
    Vector2 local;
    if (!area || !RectTransform::ScreenPointToLocalPointInRectangle(area, eventData.position, eventData.pressEventCamera, local))
        return;
    local -= grabOffset_;
    const Rect r = area->rect();
    const int a = axis();
    const float size = r.size()[a];
    if (size <= 0.0f) return;
    // In an area 200 wide starting at -100, a point at 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Points beyond the ends stick to 0 or 1.
    float n = std::clamp((local[a] - r.min()[a]) / size, 0.0f, 1.0f);
    if (reversed()) n = 1.0f - n;
    SetNormalizedValue(n);
}

}  // namespace engine
