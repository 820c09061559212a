/*
 * Computes where user-interface elements lie by walking up their parents to the root canvas and
 * applying one anchor rule on the way back down. That walk yields a rectangle in the element's own
 * space, with the pivot at the origin, and a matrix to canvas space; the canvas then supplies the
 * last step to screen pixels or world metres. Screen points travel the other way: the canvas turns
 * them into a ray, which is intersected with the element's plane. Layout is worked out afresh for
 * each query, so changes to anchors or parents show at once, and the cost grows with nesting
 * depth.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

BRAWLER_COMPONENT(RectTransform, Component) {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {

// Result of one layout walk: the rectangle relative to the element's own pivot, and the matrix
// that takes that space to the root canvas.
struct Layout {
    Rect rect;
    Matrix4x4 toCanvas = Matrix4x4::identity();
};

// A disabled Canvas does not count, so its object is then laid out by its anchors like an ordinary
// child.
bool isRootCanvasObject(const GameObject* go) {
    const Canvas* c = go->GetComponent<Canvas>();
    return c && c->enabled() && c->isRootCanvas();
}

// Walks up to the root canvas (or to the first object without a rectangle, which counts as an
// empty rectangle at the origin) and back down, applying the layout rule at each step.
Layout layoutOf(const RectTransform& rt) {
    const GameObject* go = rt.gameObject();
    // The root takes its size from the canvas and ignores its own anchors and sizeDelta. A
    // 1920x1080 canvas with pivot (0.5, 0.5) gives a rectangle starting at (-960, -540).
    if (isRootCanvasObject(go)) {
        const Canvas* c = go->GetComponent<Canvas>();
        Vector2 size = c->size();
        return {Rect(-size.x * rt.pivot.x, -size.y * rt.pivot.y, size.x, size.y), Matrix4x4::identity()};
    }
    Layout parent;
    parent.rect = Rect(0, 0, 0, 0);
    if (const GameObject* p = go->ParentObject())
        if (const RectTransform* prt = p->GetComponent<RectTransform>()) parent = layoutOf(*prt);
    Vector2 pivotInParent;
    Layout out;
    out.rect = RectTransform::ChildRect(parent.rect, rt, pivotInParent);
    // The parent's matrix stands on the left, so a point goes from this element to its parent
    // first and then on to the canvas. Swapping the factors would apply the parents' rotation and
    // scale in the wrong order.
    out.toCanvas = parent.toCanvas * rt.ToParentMatrix(pivotInParent);
    return out;
}

// Gives the rectangle that the anchors are measured against, without building matrices for this
// element. With no parent rectangle it is empty, so the anchors span nothing.
Rect parentRectOf(const RectTransform& rt, bool& hasParent) {
    hasParent = false;
    if (isRootCanvasObject(rt.gameObject())) return {};
    if (const GameObject* p = rt.gameObject()->ParentObject())
        if (const RectTransform* prt = p->GetComponent<RectTransform>()) {
            hasParent = true;
            return prt->rect();
        }
    return Rect(0, 0, 0, 0);
}

bool isFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// Reuses an existing RectTransform, so several UI components on one object can call this without
// adding duplicates. A null object gives null.
RectTransform* RectTransform::Of(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

void RectTransform::Awake() {
    if (rectTransformCount() > 1)
        Diag::Warning("object '" + transform()->Path() + "' has more than one RectTransform; the first one places it");
}

int RectTransform::rectTransformCount() const { return static_cast<int>(gameObject()->GetComponents<RectTransform>().size()); }

// Anchors are fractions of the parent's rectangle, and sizeDelta is added to the span between
// them. For example, a parent 200 wide starting at x = -100, with anchors 0 and 1, sizeDelta -20,
// pivot 0.5 and no offset, gives span 200, size 180, the pivot at 0 in the parent and a rectangle
// from -90 to 90.
Rect RectTransform::ChildRect(const Rect& parentRect, const RectTransform& child, Vector2& pivotInParent) {
    const Vector2 pmin = parentRect.min();
    const Vector2 psize = parentRect.size();
    const Vector2 aMin = pmin + Vector2::Scale(child.anchorMin, psize);
    const Vector2 aMax = pmin + Vector2::Scale(child.anchorMax, psize);
    const Vector2 span = aMax - aMin;
    const Vector2 size = span + child.sizeDelta;
    pivotInParent = aMin + Vector2::Scale(span, child.pivot) + child.anchoredPosition;
    return Rect(-size.x * child.pivot.x, -size.y * child.pivot.y, size.x, size.y);
}

Rect RectTransform::rect() const { return layoutOf(*this).rect; }

Matrix4x4 RectTransform::LocalToCanvasMatrix() const { return layoutOf(*this).toCanvas; }

Matrix4x4 RectTransform::LocalToSurfaceMatrix() const {
    const Canvas* c = canvas();
    Matrix4x4 toCanvas = LocalToCanvasMatrix();
    return c ? c->CanvasToSurfaceMatrix() * toCanvas : toCanvas;
}

// Keeps overwriting the result while climbing, so the outermost enabled canvas wins over nested
// ones. An inactive object on the way gives null. The climb ends at the first object without a
// RectTransform, but a canvas on that object still counts because it is looked at first.
Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (GameObject* go = gameObject(); go; go = go->ParentObject()) {
        if (!go->activeInHierarchy()) return nullptr;
        if (Canvas* c = go->GetComponent<Canvas>(); c && c->enabled()) found = c;
        if (!go->GetComponent<RectTransform>()) break;
    }
    return found;
}

void RectTransform::GetSurfaceCorners(Vector3 corners[4]) const {
    // One walk supplies both rectangle and matrix; calling rect() and LocalToSurfaceMatrix() would
    // climb the parents twice for the layout.
    Layout l = layoutOf(*this);
    const Canvas* c = canvas();
    Matrix4x4 m = c ? c->CanvasToSurfaceMatrix() * l.toCanvas : l.toCanvas;
    const Rect& r = l.rect;
    corners[0] = m.MultiplyPoint3x4(Vector3(r.xMin(), r.yMin(), 0));
    corners[1] = m.MultiplyPoint3x4(Vector3(r.xMin(), r.yMax(), 0));
    corners[2] = m.MultiplyPoint3x4(Vector3(r.xMax(), r.yMax(), 0));
    corners[3] = m.MultiplyPoint3x4(Vector3(r.xMax(), r.yMin(), 0));
}

Rect RectTransform::GetScreenRect() const {
    const Canvas* c = canvas();
    if (!c) return {};
    Vector3 corners[4];
    GetSurfaceCorners(corners);
    const Camera* cam = c->eventCamera();
    if (!c->isScreenSpace() && !cam) return {};
    // Bounds start inverted so that the first corner replaces them. A rotated element gets the
    // axis-aligned box around its four corners.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : corners) {
        Vector3 s = c->isScreenSpace() ? p : cam->WorldToScreenPoint(p);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Rect RectTransform::GetPixelAdjustedRect() const {
    Layout l = layoutOf(*this);
    const Canvas* c = canvas();
    if (!c || !c->isScreenSpace()) return l.rect;
    Matrix4x4 m = c->CanvasToSurfaceMatrix() * l.toCanvas;
    // Only an axis-aligned element has edges that can sit on pixel rows and columns.
    if (std::fabs(m(0, 1)) > 1e-5f || std::fabs(m(1, 0)) > 1e-5f) return l.rect;
    // With no rotation or skew, the surface position is v * scale + offset on each axis. Edges are
    // rounded there and mapped back: with scale 1.5 and offset 10, v = 3 lands at 14.5, rounds to
    // 15 and returns as about 3.33. The near-zero scale check below protects the division.
    const float sx = m(0, 0), sy = m(1, 1);
    if (std::fabs(sx) < 1e-8f || std::fabs(sy) < 1e-8f) return l.rect;
    const float tx = m(0, 3), ty = m(1, 3);
    auto snapX = [&](float v) { return (std::round(v * sx + tx) - tx) / sx; };
    auto snapY = [&](float v) { return (std::round(v * sy + ty) - ty) / sy; };
    return Rect::MinMaxRect(snapX(l.rect.xMin()), snapY(l.rect.yMin()), snapX(l.rect.xMax()), snapY(l.rect.yMax()));
}

Vector2 RectTransform::screenPosition() const {
    const Canvas* c = canvas();
    // The pivot is the origin of the element's own space, so mapping zero gives its position.
    Vector3 p = LocalToSurfaceMatrix().MultiplyPoint3x4(Vector3::zero());
    if (c && !c->isScreenSpace()) {
        const Camera* cam = c->eventCamera();
        if (!cam) return {};
        p = cam->WorldToScreenPoint(p);
    }
    return {p.x, p.y};
}

bool RectTransform::SetScreenPosition(const Vector2& screenPoint, const Camera* cam) {
    if (!isFinite(screenPoint)) {
        Diag::Error("RectTransform '" + transform()->Path() + "': SetScreenPosition with a non-finite point");
        return false;
    }
    const GameObject* p = gameObject()->ParentObject();
    const RectTransform* prt = p ? p->GetComponent<RectTransform>() : nullptr;
    if (!prt || isRootCanvasObject(gameObject())) return false;
    Vector2 target;
    if (!ScreenPointToLocalPointInRectangle(prt, screenPoint, cam, target)) return false;
    Vector2 pivotNow;
    ChildRect(prt->rect(), *this, pivotNow);
    // Both points are in the parent's space, and the pivot moves one for one with
    // anchoredPosition, so adding the difference lands it on the target whatever the anchors are.
    anchoredPosition += target - pivotNow;
    return true;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) {
        Diag::Error("RectTransform '" + transform()->Path() + "': SetSizeWithCurrentAnchors axis " +
                    std::to_string(axis) + " (0 or 1)");
        return;
    }
    bool hasParent = false;
    Rect pr = parentRectOf(*this, hasParent);
    // Solves size = span + sizeDelta for sizeDelta. In a parent 400 wide, anchors 0.25 and 0.75
    // span 200, so asking for 150 stores -50. The pivot's place does not depend on sizeDelta, so
    // the edges move around it.
    const float span = pr.size()[axis] * (anchorMax[axis] - anchorMin[axis]);
    sizeDelta[axis] = size - span;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                       const Camera* cam, Vector2& localPoint) {
    if (!rect) {
        Diag::Error("ScreenPointToLocalPointInRectangle: no rectangle given");
        return false;
    }
    if (!isFinite(screenPoint)) return false;
    const Canvas* c = rect->canvas();
    if (!c) return false;
    Vector3 origin, dir;
    if (!c->ScreenPointToSurfaceRay(screenPoint, cam, origin, dir)) return false;
    return RayToLocalPoint(rect->LocalToSurfaceMatrix(), origin, dir, !c->isScreenSpace(), localPoint);
}

// Only x and y come from the layout; z is zero, which puts the pivot in the parent's plane.
Matrix4x4 RectTransform::ToParentMatrix(const Vector2& pivotInParent) const {
    const Transform* t = transform();
    return Matrix4x4::TRS(Vector3(pivotInParent.x, pivotInParent.y, 0.0f), t->localRotation(), t->localScale());
}

// Intersects the ray with the plane through the pivot, then expresses the hit in the rectangle's
// two axes. localPoint and distance are written only on success. The distance is a multiple of
// dir's length, so it is in surface units only for a unit direction.
bool RectTransform::RayToLocalPoint(const Matrix4x4& m, const Vector3& origin, const Vector3& dir, bool forwardOnly,
                                    Vector2& localPoint, float* distance) {
    const Vector3 p0 = m.MultiplyPoint3x4(Vector3::zero());
    const Vector3 ax = m.MultiplyVector(Vector3(1, 0, 0));
    const Vector3 ay = m.MultiplyVector(Vector3(0, 1, 0));
    const Vector3 n = Vector3::Cross(ax, ay);
    const float nLen = n.magnitude();
    // Written as a negated comparison so that NaN is refused too; the checks on denom and det do
    // the same.
    if (!(nLen > 1e-12f)) return false;  // scaled to nothing
    const float denom = Vector3::Dot(dir, n);
    // Scaling the limit by nLen makes the edge-on test depend on the angle and dir, not on the
    // rectangle's scale.
    if (!(std::fabs(denom) >= 1e-6f * nLen)) return false;  // seen edge-on
    const float t = Vector3::Dot(p0 - origin, n) / denom;
    if (forwardOnly && t < 0.0f) return false;  // behind the camera
    const Vector3 r = origin + dir * t - p0;
    // Solve r = u * ax + v * ay (the axes need not be orthogonal under a skewing parent scale).
    const float g00 = Vector3::Dot(ax, ax), g01 = Vector3::Dot(ax, ay), g11 = Vector3::Dot(ay, ay);
    const float det = g00 * g11 - g01 * g01;
    if (!(std::fabs(det) > 1e-20f)) return false;
    const float b0 = Vector3::Dot(ax, r), b1 = Vector3::Dot(ay, r);
    // Cramer's rule on the 2x2 system of dot products. With ax = (2, 0, 0), ay = (0, 1, 0) and r =
    // (4, 3, 0), det is 4, b0 is 8 and b1 is 3, which gives u = 2 and v = 3.
    Vector2 out((b0 * g11 - b1 * g01) / det, (b1 * g00 - b0 * g01) / det);
    if (!isFinite(out)) return false;
    localPoint = out;
    if (distance) *distance = t;
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                 const Camera* cam) {
    Vector2 local;
    // The test runs in the element's own space, so rotated and scaled elements need no special
    // case, and local is read only after a successful mapping.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local) && rect->rect().Contains(local);
}

}  // namespace engine
