#include "tools/uiart/ArtStyle.h"

#include <algorithm>
#include <cmath>

#include "tools/uiart/Sdf.h"

namespace tools {

using engine::Color;
using engine::Vector2;

Color ArtStyle::Mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color ArtStyle::WithAlpha(const Color& c, float a) { return Color(c.r, c.g, c.b, a); }

ArtStyle::Shape ArtStyle::Centred(int size, const Shape& designShape) {
    const float half = static_cast<float>(size) * 0.5f, scale = static_cast<float>(size) / 128.0f;
    return [=](Vector2 p) { return designShape(Vector2((p.x - half) / scale, (p.y - half) / scale)) * scale; };
}

RasterImage ArtStyle::ButtonDisc(int size, const Color& rim, bool flat) {
    RasterImage img(size, size);
    const float s = static_cast<float>(size) / 128.0f;
    const Vector2 c(static_cast<float>(size) * 0.5f, static_cast<float>(size) * 0.5f);
    const float r = 57.0f * s;
    // The outline grown or shrunk by `inset`. A flat disc is a rounded square whose sides are
    // straight over the middle 8 px, so slicing it into a pill stretches straight edges only.
    auto outline = [&](Vector2 p, float inset) {
        if (!flat) return sdf::Circle(p, c, r - inset);
        return sdf::Box(p, c, Vector2(r - inset, r - inset), r - inset - 4.0f * s);
    };
    // A soft shadow lifts the button off bright streets (straight down only when flat, so the
    // stretched rows stay alike).
    img.Paint([&](Vector2 p) { return outline(p + Vector2(0, flat ? 0.0f : 1.5f * s), 0); }, Color(0, 0, 0, 0.35f), 5.0f * s);
    // The disc darkens slightly toward the bottom so it reads as a surface, not a hole.
    img.Paint([&](Vector2 p) { return outline(p, 0); },
              [&](Vector2 p) {
                  const float t = flat ? 0.5f : (p.y - (c.y - r)) / (2 * r);
                  return Mix(Color(0.03f, 0.035f, 0.05f, 0.66f), kDiscFill, t);
              });
    // Rim: the button's colour, with a faint light line inside it.
    img.Paint([&](Vector2 p) { return std::fabs(outline(p, 3.0f * s)) - 3.0f * s; }, rim);
    img.Paint([&](Vector2 p) { return std::fabs(outline(p, 7.5f * s)) - 0.75f * s; }, Color(1, 1, 1, 0.16f));
    return img;
}

void ArtStyle::Glyph(RasterImage& img, const Shape& shape, const Color& colour) {
    const Shape placed = Centred(img.Width, shape);
    const float s = static_cast<float>(img.Width) / 128.0f;
    img.Paint([&](Vector2 p) { return placed(p + Vector2(-1.5f * s, 2.0f * s)); }, kShadow, 4.0f * s);
    img.Paint(placed, colour);
}

}  // namespace tools
