#pragma once
// The rectangle of a user-interface element, placed inside its parent's rectangle by anchors.
// Units are canvas units: on a screen canvas one unit is one pixel of the reference resolution
// (1920x1080 by default), on a world canvas the canvas object's transform scales them to metres.
//
// Rotation and scale come from the object's Transform (localRotation, localScale); its
// localPosition is not used, the anchored position places the element.
//
// "Surface" space is where a canvas draws: screen pixels for a screen canvas, world metres for a
// world canvas.
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;
class Canvas;

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};     // 0..1 of the parent's rectangle, lower-left anchor
    Vector2 anchorMax{0.5f, 0.5f};     // 0..1 of the parent's rectangle, upper-right anchor
    Vector2 pivot{0.5f, 0.5f};         // 0..1 of this rectangle: its reference point
    Vector2 anchoredPosition{0, 0};    // canvas units, the pivot relative to the anchors' point
    Vector2 sizeDelta{100.0f, 100.0f}; // canvas units, size minus the anchors' span

    // The object's RectTransform, added when it has none (UI components call this when they wake).
    static RectTransform* Of(GameObject* go);

    // The rectangle in its own space: the origin is the pivot.
    Rect rect() const;
    // This element's space to its root canvas's space, and to the surface.
    Matrix4x4 LocalToCanvasMatrix() const;
    Matrix4x4 LocalToSurfaceMatrix() const;
    // The root canvas this element belongs to (enabled, active), or null.
    Canvas* canvas() const;

    // The rectangle's corners in surface space: lower-left, upper-left, upper-right, lower-right.
    void GetSurfaceCorners(Vector3 corners[4]) const;
    // The rectangle's screen-space bounds in pixels (screen canvases; world canvases project
    // through their camera). Empty when the element is not on a canvas.
    Rect GetScreenRect() const;
    // The rectangle in its own space with its edges moved onto whole screen pixels (screen
    // canvases without rotation; otherwise the plain rect).
    Rect GetPixelAdjustedRect() const;

    // Where the pivot is on screen (px), and moves the element so that its pivot lands on a
    // screen point (screen canvases; a world canvas goes through its camera).
    Vector2 screenPosition() const;
    bool SetScreenPosition(const Vector2& screenPoint, const Camera* cam = nullptr);
    // The size along an axis (0 = x, 1 = y) kept with the current anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // A screen point in a rectangle's own space, using the camera that renders its canvas (null
    // for screen canvases). False when the point cannot be mapped: no rectangle, not on an
    // active canvas, a world canvas without a camera, a view edge-on to the rectangle or behind
    // the camera, or a degenerate scale.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* cam, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* cam);

    // The rectangle of a child in this element's space given the child's anchors and size, and
    // the pivot's position there: the layout rule, shared by every query and by drawing.
    static Rect ChildRect(const Rect& parentRect, const RectTransform& child, Vector2& pivotInParent);

    // Its own space to its parent's, with the pivot at the given point of the parent's space.
    Matrix4x4 ToParentMatrix(const Vector2& pivotInParent) const;
    // Where a surface-space ray meets the plane of a rectangle whose space maps to the surface
    // by localToSurface; forwardOnly refuses points behind the ray's origin. distance: along the ray.
    static bool RayToLocalPoint(const Matrix4x4& localToSurface, const Vector3& origin, const Vector3& direction,
                                bool forwardOnly, Vector2& localPoint, float* distance = nullptr);

    void Awake() override;

private:
    int rectTransformCount() const;
};

}  // namespace engine
