// The aiming and steering art (crosshair, scope, joystick, objective pointer) and the bars.
#include <algorithm>
#include <cmath>

#include "tools/uiart/ArtStyle.h"
#include "tools/uiart/Sdf.h"
#include "tools/uiart/UiArt.h"

namespace tools {

using engine::Color;
using engine::Vector2;
using namespace sdf;

namespace {

constexpr float kPi = 3.14159265f;

// All sizes used here are even, so half of one lands on a pixel corner: 96 gives 48. Shapes laid
// out about this point come out symmetric.
Vector2 centre(const RasterImage& img) {
    return Vector2(static_cast<float>(img.Width) * 0.5f, static_cast<float>(img.Height) * 0.5f);
}

// Builds one distance shape for the dot and four arms, then paints it twice: grown by 2 px in
// dark, then at its true size in white. In the other order the outline would cover the white.
SpriteArt crosshair() {
    SpriteArt s;
    s.Name = "Crosshair";
    s.Image = RasterImage(96, 96);
    const Vector2 c = centre(s.Image);
    auto shape = [c](Vector2 p) {
        float d = Circle(p, c, 3.0f);
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * kPi * 0.5f;
            const Vector2 u(std::cos(a), std::sin(a));
            // Subtracting from a distance grows the shape, so the bare line from 12 to 34 px
            // becomes a round-ended bar 4.4 px thick. With the outline it reaches 34 + 2.2 + 2 =
            // 38.2 px, inside the 48 px half size.
            d = Unite(d, Segment(p, c + u * 12.0f, c + u * 34.0f) - 2.2f);
        }
        return d;
    };
    // A dark outline keeps the white lines visible against sky and concrete alike.
    s.Image.Paint([&](Vector2 p) { return shape(p) - 2.0f; }, Color(0, 0, 0, 0.55f), 1.6f);
    s.Image.Paint(shape, Color(1, 1, 1, 0.95f));
    return s;
}

SpriteArt scope() {
    SpriteArt s;
    s.Name = "ScopeOverlay";
    s.Image = RasterImage(1008, 1008);
    const Vector2 c = centre(s.Image);
    // The image is 504 px from centre to side, so this radius leaves 8 px of tube at the middle of
    // each side.
    const float r = 496.0f;
    const Color black(0.01f, 0.012f, 0.016f, 1.0f);
    // The lens edge darkens over its outer eighth like a real eyepiece, then the tube is solid.
    s.Image.Paint([](Vector2) { return -1.0f; },
                  [&](Vector2 p) {
                      // t is 0 out to 0.8 r (396.8 px) and 1 from r on. Squaring keeps the start
                      // faint: at 446.4 px t is 0.5 and the alpha is 0.75 * 0.25 = 0.19. The
                      // constant -1 above counts as inside everywhere, so this colour alone shapes
                      // the shading.
                      const float t = std::clamp((Length(p - c) - r * 0.8f) / (r * 0.2f), 0.0f, 1.0f);
                      return Color(black.r, black.g, black.b, 0.75f * t * t);
                  });
    // Negating the circle turns it inside out, so the paint covers what lies beyond the lens,
    // corners included.
    s.Image.Paint([&](Vector2 p) { return -Circle(p, c, r); }, black, 2.5f);
    s.Image.Paint([&](Vector2 p) { return Ring(p, c, r - 2.0f, 1.5f); }, Color(0.35f, 0.38f, 0.42f, 0.6f));
    // Duplex reticle: heavy posts outside, fine cross hairs and range marks inside.
    const Color ink(0.0f, 0.0f, 0.0f, 0.92f);
    auto reticle = [&](Vector2 p) {
        // q is measured from the lens centre, so the parts below are placed from zero; adding c to
        // them as well would shift them twice.
        const Vector2 q = p - c;
        float d = std::min(Box(q, Vector2(0, 0), Vector2(r, 1.1f)), Box(q, Vector2(0, 0), Vector2(1.1f, r)));
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * kPi * 0.5f;
            const Vector2 u(std::cos(a), std::sin(a));
            const Vector2 a0 = u * 170.0f, a1 = u * r;
            d = Unite(d, Segment(q, a0, a1) - 4.5f);
            // The marks sit at 42, 84 and 126 px, short of the posts, which begin at 170.
            for (int k = 1; k <= 3; ++k) d = Unite(d, Circle(q, u * (42.0f * static_cast<float>(k)), 3.2f));
        }
        return d;
    };
    // The round ends of the posts go 4.5 px past r. Returning a positive distance out there keeps
    // the ink off the tube.
    s.Image.Paint([&](Vector2 p) { return Circle(p, c, r) > 0 ? 1.0f : reticle(p); }, ink);
    return s;
}

SpriteArt joystickBase() {
    SpriteArt s;
    s.Name = "JoystickBase";
    s.Image = RasterImage(256, 256);
    const Vector2 c = centre(s.Image);
    s.Image.Paint([&](Vector2 p) { return Circle(p, c + Vector2(0, -2), 121); }, Color(0, 0, 0, 0.28f), 8.0f);
    s.Image.Paint([&](Vector2 p) { return Circle(p, c, 120); }, Color(0.04f, 0.05f, 0.07f, 0.42f));
    s.Image.Paint([&](Vector2 p) { return Ring(p, c, 117.5f, 2.5f); }, Color(1, 1, 1, 0.55f));
    s.Image.Paint([&](Vector2 p) { return Ring(p, c, 66.0f, 1.2f); }, Color(1, 1, 1, 0.14f));
    // Direction marks: small chevrons just inside the rim.
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * kPi * 0.5f;
        // u points outward and n is u turned a quarter, so one formula serves all four sides. For
        // i = 0 the tip is at (232, 128) and the arms end at (221, 141) and (221, 115).
        const Vector2 u(std::cos(a), std::sin(a)), n(-u.y, u.x);
        const Vector2 tip = c + u * 104.0f;
        const std::vector<Vector2> chevron{tip - u * 11.0f + n * 13.0f, tip, tip - u * 11.0f - n * 13.0f};
        s.Image.Paint([&](Vector2 p) { return Polyline(p, chevron) - 3.2f; }, Color(1, 1, 1, 0.62f));
    }
    return s;
}

SpriteArt joystickKnob() {
    SpriteArt s;
    s.Name = "JoystickKnob";
    s.Image = RasterImage(128, 128);
    const Vector2 c = centre(s.Image);
    s.Image.Paint([&](Vector2 p) { return Circle(p, c + Vector2(0, -3), 54); }, Color(0, 0, 0, 0.45f), 7.0f);
    s.Image.Paint([&](Vector2 p) { return Circle(p, c, 54); },
                  [&](Vector2 p) {
                      // y runs upward, so t is 0 at the bottom of the knob and 1 at its top, where
                      // the light colour goes.
                      const float t = std::clamp((p.y - c.y + 54) / 108.0f, 0.0f, 1.0f);
                      return ArtStyle::Mix(Color(0.70f, 0.74f, 0.80f, 0.9f), Color(0.97f, 0.98f, 1.0f, 0.92f), t);
                  });
    s.Image.Paint([&](Vector2 p) { return Ring(p, c, 52.5f, 1.5f); }, Color(0.2f, 0.23f, 0.28f, 0.7f));
    // A shallow dish for the thumb.
    s.Image.Paint([&](Vector2 p) { return Circle(p, c, 34); },
                  [&](Vector2 p) {
                      // This mix runs against the knob's, dark at the top and light below, which
                      // makes the dish look sunk.
                      const float t = std::clamp((p.y - c.y + 34) / 68.0f, 0.0f, 1.0f);
                      return ArtStyle::Mix(Color(0.93f, 0.95f, 0.98f, 0.9f), Color(0.74f, 0.78f, 0.84f, 0.9f), t);
                  });
    s.Image.Paint([&](Vector2 p) { return Ring(p, c, 34, 1.0f); }, Color(1, 1, 1, 0.5f));
    return s;
}

// One arrow shape serves the shadow, the ink, the face and the light half. For the last it is
// intersected with p.x - c.x, which is negative only left of the centre line.
SpriteArt objectivePointer() {
    SpriteArt s;
    s.Name = "ObjectivePointer";
    s.Image = RasterImage(96, 96);
    const Vector2 c = centre(s.Image);
    // Points up; the HUD turns it toward the target about its centre.
    const std::vector<Vector2> arrow{c + Vector2(0, 38), c + Vector2(30, -30), c + Vector2(0, -14), c + Vector2(-30, -30)};
    auto shape = [&](Vector2 p) { return Polygon(p, arrow) - 1.5f; };
    // Shifting the sample point moves the drawing the other way: (-1, 3) puts the shadow 1 px
    // right and 3 px down.
    s.Image.Paint([&](Vector2 p) { return shape(p + Vector2(-1, 3)) - 3.0f; }, Color(0, 0, 0, 0.5f), 4.0f);
    s.Image.Paint([&](Vector2 p) { return shape(p) - 3.5f; }, ArtStyle::kInk);
    s.Image.Paint(shape, [&](Vector2 p) {
        const float t = std::clamp((p.y - c.y + 30) / 68.0f, 0.0f, 1.0f);
        return ArtStyle::Mix(Color(1.0f, 0.55f, 0.1f, 1), Color(1.0f, 0.9f, 0.3f, 1), t);
    });
    // Light on the left face, shade on the right: a folded-paper arrow reads at any size.
    s.Image.Paint([&](Vector2 p) { return Intersect(shape(p), p.x - c.x); }, Color(1, 1, 1, 0.22f));
    s.HasPivot = true;
    s.Pivot = {0.5f, 0.5f};
    return s;
}

// A bar frame: a dark rounded trough with a light edge, sliced to any length.
SpriteArt barFrame(const char* name, int w, int h, int radius) {
    SpriteArt s;
    s.Name = name;
    s.Image = RasterImage(w, h);
    const Vector2 c = centre(s.Image);
    const Vector2 half(static_cast<float>(w) * 0.5f - 1.5f, static_cast<float>(h) * 0.5f - 1.5f);
    const float r = static_cast<float>(radius);
    s.Image.Paint([&](Vector2 p) { return Box(p, c, half, r); }, Color(0.03f, 0.035f, 0.05f, 0.72f));
    // The absolute value turns the filled box into a band 3 px wide around its outline. The
    // outline is inset by 1.5 px, so the band's outer edge meets the trough's, and the radius
    // shrinks by the same amount to keep the corners concentric.
    s.Image.Paint([&](Vector2 p) { return std::fabs(Box(p, c, half - Vector2(1.5f, 1.5f), r - 1.5f)) - 1.5f; },
                  Color(1, 1, 1, 0.85f));
    // The size must exceed twice this border or no middle is left to stretch. A 40 px frame with
    // radius 14 has borders of 18, which leaves 4 px.
    s.Border = {radius + 4, radius + 4, radius + 4, radius + 4};
    return s;
}

// A bar fill: white (tinted by the Image colour) with a soft top highlight; drawn Filled.
SpriteArt barFill(const char* name, int w, int h) {
    SpriteArt s;
    s.Name = name;
    s.Image = RasterImage(w, h);
    const Vector2 c = centre(s.Image);
    const float hh = static_cast<float>(h) * 0.5f;
    const Vector2 half(static_cast<float>(w) * 0.5f - 1.0f, hh - 1.0f);
    // The radius equals the half height, so the ends are half circles.
    const float r = hh - 1.0f;
    s.Image.Paint([&](Vector2 p) { return Box(p, c, half, r); },
                  [&](Vector2 p) {
                      // c.y - hh is the bottom of the image, so t stays within 0 and 1 without a
                      // clamp, and the grey runs from 0.72 up to 1.
                      const float t = (p.y - (c.y - hh)) / (2 * hh);
                      const float v = 0.72f + 0.28f * t;
                      return Color(v, v, v, 1);
                  });
    s.Image.Paint([&](Vector2 p) { return Box(p, c + Vector2(0, hh * 0.42f), Vector2(half.x - r * 0.7f, hh * 0.16f), hh * 0.16f); },
                  Color(1, 1, 1, 0.55f), 2.0f);
    return s;
}

}  // namespace

void UiArt::AddAimAndStick(std::vector<SpriteArt>& out) {
    out.push_back(crosshair());
    out.push_back(scope());
    out.push_back(joystickBase());
    out.push_back(joystickKnob());
    out.push_back(objectivePointer());
}

// Appends one frame and its fill, either the loading pair or the health pair. Each fill is drawn
// 16 px lower in height than its frame.
void UiArt::AddBars(std::vector<SpriteArt>& out, bool menu) {
    if (menu) {
        out.push_back(barFrame("LoadingBarFrame", 64, 40, 14));
        out.push_back(barFill("LoadingBarFill", 512, 24));
    } else {
        out.push_back(barFrame("HealthBarFrame", 64, 48, 12));
        out.push_back(barFill("HealthBarFill", 512, 32));
    }
}

}  // namespace tools
