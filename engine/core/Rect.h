#pragma once
// A 2D rectangle: position (x, y) of its minimum corner plus width and height. Units are the
// caller's (pixels for the screen, 0..1 for viewports). A negative width or height is an
// inverted rectangle; Contains and Overlaps accept one only when asked to.
#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"

namespace engine {

class Rect {
public:
    float x = 0.0f;  // minimum corner
    float y = 0.0f;
    float width = 0.0f;   // >= 0 unless inverted
    float height = 0.0f;  // >= 0 unless inverted

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Edge setters keep the opposite edge where it is.
    constexpr void SetXMin(float v) { width = xMax() - v, x = v; }
    constexpr void SetYMin(float v) { height = yMax() - v, y = v; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }
    constexpr void SetPosition(const Vector2& p) { x = p.x, y = p.y; }
    constexpr void SetSize(const Vector2& s) { width = s.x, height = s.y; }
    constexpr void SetCenter(const Vector2& c) { x = c.x - width * 0.5f, y = c.y - height * 0.5f; }

    // Half-open: the minimum edges are inside, the maximum edges are not, so rectangles that
    // tile the screen never both claim a pointer on their shared edge.
    constexpr bool Contains(const Vector2& p, bool allowInverse = false) const {
        Rect r = allowInverse ? Ordered() : *this;
        return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
    }
    // Strict: rectangles that only share an edge do not overlap.
    constexpr bool Overlaps(const Rect& o, bool allowInverse = false) const {
        Rect a = allowInverse ? Ordered() : *this;
        Rect b = allowInverse ? o.Ordered() : o;
        return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
    }

    // 0..1 coordinates inside the rectangle -> point (clamped to the rectangle).
    static constexpr Vector2 NormalizedToPoint(const Rect& r, const Vector2& normalized) {
        return {Mathf::Lerp(r.xMin(), r.xMax(), normalized.x), Mathf::Lerp(r.yMin(), r.yMax(), normalized.y)};
    }
    // Point -> 0..1 coordinates (clamped); an empty axis gives 0.
    static constexpr Vector2 PointToNormalized(const Rect& r, const Vector2& point) {
        return {Mathf::InverseLerp(r.xMin(), r.xMax(), point.x),
                Mathf::InverseLerp(r.yMin(), r.yMax(), point.y)};
    }

    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

private:
    // The same area with non-negative width and height.
    constexpr Rect Ordered() const {
        Rect r = *this;
        if (r.width < 0.0f) r.x += r.width, r.width = -r.width;
        if (r.height < 0.0f) r.y += r.height, r.height = -r.height;
        return r;
    }
};

}  // namespace engine
