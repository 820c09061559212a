/*
 * Turns text into polylines and measures the distance from a point to them. Lay looks up each
 * character's strokes on a grid of cap height 1, scales and slants them into pixels and stores
 * their bounds. Distance uses those bounds to skip strokes, so Offset has to move them along with
 * the points.
 */
#include "tools/uiart/StrokeFont.h"

#include <algorithm>
#include <cmath>

#include "tools/uiart/Sdf.h"

namespace tools {

using engine::Vector2;

namespace {

using Poly = std::vector<Vector2>;

struct Glyph {
    float advance = 0.0f;  // cap heights
    std::vector<Poly> strokes;
};

// Points of an elliptic arc, degrees counter-clockwise, appended to poly.
void arc(Poly& poly, Vector2 c, float rx, float ry, float deg0, float deg1, int steps = 24) {
    // Both ends are included, so 24 steps give 25 points. A deg1 below deg0 runs clockwise, as
    // bowl needs.
    for (int i = 0; i <= steps; ++i) {
        const float a = (deg0 + (deg1 - deg0) * static_cast<float>(i) / static_cast<float>(steps)) * 0.0174532925f;
        poly.push_back(Vector2(c.x + rx * std::cos(a), c.y + ry * std::sin(a)));
    }
}

// A bowl from (x0, top) round to (x0, bottom): the right half of B, P and R.
Poly bowl(float x0, float top, float bottom, float reach) {
    const float r = (top - bottom) * 0.5f;
    // Flat length before the curve, so the bowl's rightmost point is at reach. For the top of B, r
    // is 0.235 and straight is 0.52 - 0.235 = 0.285. A reach shorter than r still bulges out by r.
    const float straight = std::max(reach - r, 0.0f);
    Poly p{Vector2(x0, top)};
    arc(p, Vector2(x0 + straight, bottom + r), r, r, 90.0f, -90.0f);
    p.push_back(Vector2(x0, bottom));
    return p;
}

// Returns false and leaves g untouched for a character with no design.
bool glyphFor(char c, Glyph& g) {
    // Stroke centre lines on a grid of cap height 1; the stroke weight is added when drawing.
    switch (c) {
    case 'A': g = {0.74f, {{{0, 0}, {0.37f, 1}, {0.74f, 0}}, {{0.15f, 0.34f}, {0.59f, 0.34f}}}}; return true;
    case 'B': {
        Poly stem{{0, 0}, {0, 1}};
        g = {0.6f, {stem, bowl(0, 1, 0.53f, 0.52f), bowl(0, 0.53f, 0, 0.6f)}};
        return true;
    }
    case 'C': {
        Poly p;
        arc(p, Vector2(0.36f, 0.5f), 0.37f, 0.5f, 48.0f, 312.0f, 32);
        g = {0.68f, {p}};
        return true;
    }
    case 'E': g = {0.52f, {{{0.52f, 1}, {0, 1}, {0, 0}, {0.52f, 0}}, {{0, 0.51f}, {0.42f, 0.51f}}}}; return true;
    case 'G': {
        Poly p;
        // The arc ends at 360 degrees, its rightmost point (0.75, 0.5); the next two points drop
        // to 0.44 and run inward as the bar.
        arc(p, Vector2(0.37f, 0.5f), 0.38f, 0.5f, 48.0f, 360.0f, 34);
        p.push_back(Vector2(0.75f, 0.44f));
        p.push_back(Vector2(0.42f, 0.44f));
        g = {0.76f, {p}};
        return true;
    }
    // A bare vertical line has no advance of its own; only tracking separates it from its
    // neighbours.
    case 'I': g = {0.0f, {{{0, 0}, {0, 1}}}}; return true;
    case 'L': g = {0.5f, {{{0, 1}, {0, 0}, {0.5f, 0}}}}; return true;
    case 'R': {
        Poly stem{{0, 0}, {0, 1}};
        g = {0.6f, {stem, bowl(0, 1, 0.46f, 0.56f), {{0.3f, 0.46f}, {0.6f, 0}}}};
        return true;
    }
    case 'T': g = {0.62f, {{{0, 1}, {0.62f, 1}}, {{0.31f, 1}, {0.31f, 0}}}}; return true;
    case 'W': g = {1.0f, {{{0, 1}, {0.22f, 0}, {0.5f, 0.72f}, {0.78f, 0}, {1.0f, 1}}}}; return true;
    case 'Y': g = {0.7f, {{{0, 1}, {0.35f, 0.48f}, {0.7f, 1}}, {{0.35f, 0.48f}, {0.35f, 0}}}}; return true;
    case ' ': g = {0.34f, {}}; return true;
    default: return false;
    }
}

}  // namespace

StrokeFont StrokeFont::Lay(std::string_view text, Vector2 origin, float capHeight, float tracking, float shear,
                           std::string* unknown) {
    StrokeFont f;
    float x = origin.x;
    bool first = true;
    for (char c : text) {
        Glyph g;
        if (!glyphFor(c, g)) {
            if (unknown) unknown->push_back(c);
            glyphFor(' ', g);
        }
        // Tracking goes between characters, never before the first or after the last. "IL" at cap
        // height 100 and tracking 20 is 0 + 20 + 50 = 70 wide.
        if (!first) x += tracking;
        first = false;
        for (const Poly& s : g.strokes) {
            Stroke st;
            for (Vector2 q : s) {
                const float py = origin.y + q.y * capHeight;
                // The slant grows with height above the baseline: shear 0.2 moves the top of a 100
                // px capital right by 20 px. Width does not include this.
                st.Points.push_back(Vector2(x + q.x * capHeight + shear * (py - origin.y), py));
            }
            st.Min = st.Max = st.Points.front();
            for (Vector2 q : st.Points) {
                st.Min = Vector2(std::min(st.Min.x, q.x), std::min(st.Min.y, q.y));
                st.Max = Vector2(std::max(st.Max.x, q.x), std::max(st.Max.y, q.y));
            }
            f.Strokes.push_back(std::move(st));
        }
        x += g.advance * capHeight;
    }
    f.Width = x - origin.x;
    return f;
}

// With no strokes the result stays at 1e9, which reads as far away from everything.
float StrokeFont::Distance(Vector2 p) const {
    float best = 1e9f;
    for (const Stroke& s : Strokes) {
        // A stroke whose bounds are already further than the best so far cannot be nearer.
        const float dx = std::max({s.Min.x - p.x, 0.0f, p.x - s.Max.x});
        const float dy = std::max({s.Min.y - p.y, 0.0f, p.y - s.Max.y});
        // Compares squares to avoid a square root; inside the bounds both dx and dy are 0.
        if (dx * dx + dy * dy >= best * best) continue;
        best = std::min(best, sdf::Polyline(p, s.Points));
    }
    return best;
}

void StrokeFont::Offset(Vector2 d) {
    for (Stroke& s : Strokes) {
        for (Vector2& q : s.Points) q = q + d;
        s.Min = s.Min + d;
        s.Max = s.Max + d;
    }
}

}  // namespace tools
