// Menu and page art: nine-sliced panels and buttons, the coin, the lock badge and the logo.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tools/uiart/ArtStyle.h"
#include "tools/uiart/Sdf.h"
#include "tools/uiart/StrokeFont.h"
#include "tools/uiart/UiArt.h"

namespace tools {

using engine::Color;
using engine::Vector2;
using namespace sdf;

namespace {

constexpr float kPi = 3.14159265f;

Vector2 centre(const RasterImage& img) {
    return Vector2(static_cast<float>(img.Width) * 0.5f, static_cast<float>(img.Height) * 0.5f);
}

// A flat rounded panel: fill, a one-pixel light edge inside, sliced with its corners whole.
SpriteArt panel(const char* name, const Color& fill, const Color& edge, int radius) {
    SpriteArt s;
    s.Name = name;
    // With borders of radius + 4 this leaves 2r + 16 - 2(r + 4) = 8 px to stretch at any radius.
    // Radius 20 gives a 56 px square with 24 px borders.
    const int size = radius * 2 + 16;
    s.Image = RasterImage(size, size);
    const Vector2 c = centre(s.Image);
    const Vector2 half(static_cast<float>(size) * 0.5f - 1.0f, static_cast<float>(size) * 0.5f - 1.0f);
    const float r = static_cast<float>(radius);
    s.Image.Paint([&](Vector2 p) { return Box(p, c, half, r); }, fill);
    // The band is 2 px wide and centred 1.5 px inside the panel, so it runs from 0.5 to 2.5 px in
    // from the edge. The smaller radius keeps it parallel to the corners.
    s.Image.Paint([&](Vector2 p) { return std::fabs(Box(p, c, half - Vector2(1.5f, 1.5f), r - 1.5f)) - 1.0f; }, edge);
    s.Border = {radius + 4, radius + 4, radius + 4, radius + 4};
    return s;
}

// A raised menu button: a coloured face over a darker lip, sliced.
SpriteArt menuButton(const char* name, const Color& face, const Color& lip) {
    SpriteArt s;
    s.Name = name;
    const int w = 72, h = 80, radius = 18;
    s.Image = RasterImage(w, h);
    const float r = static_cast<float>(radius);
    // The 8 px taken off the height make room for the lip. The half size comes out at 35 by 35, so
    // the face about y = 44 covers 9 to 79.
    const Vector2 half(static_cast<float>(w) * 0.5f - 1.0f, (static_cast<float>(h) - 8.0f) * 0.5f - 1.0f);
    const Vector2 faceCentre(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f + 4.0f);
    // Same box as the face but 6 px lower, from 3 to 73. Painted first, it shows only as a strip
    // under the face.
    const Vector2 lipCentre = faceCentre - Vector2(0, 6);
    s.Image.Paint([&](Vector2 p) { return Box(p, lipCentre, half, r); }, lip);
    // Flat face with a lighter band under its top edge; the band stays inside the top border so
    // slicing never stretches it.
    const float faceTop = faceCentre.y + half.y;
    s.Image.Paint([&](Vector2 p) { return Box(p, faceCentre, half, r); },
                  [&](Vector2 p) {
                      // t is 0 in the top 4 px of the face and reaches 1 at 16 px down, y = 63.
                      // Below that the colour is plain, so the middle can stretch without smearing
                      // a gradient.
                      const float t = std::clamp((faceTop - p.y - 4.0f) / 12.0f, 0.0f, 1.0f);
                      // The white takes the face's own alpha, so lightening changes only the
                      // colour.
                      return ArtStyle::Mix(ArtStyle::Mix(face, Color(1, 1, 1, face.a), 0.22f), face, t);
                  });
    s.Image.Paint([&](Vector2 p) { return std::fabs(Box(p, faceCentre, half - Vector2(1.5f, 1.5f), r - 1.5f)) - 0.8f; },
                  Color(1, 1, 1, 0.35f));
    // The lower corners of the face end at y = 9 + 18 = 27, so the side with the lip needs the
    // wider 28 px border; 24 would cut through them.
    s.Border = {radius + 6, radius + 10, radius + 6, radius + 6};
    return s;
}

SpriteArt coin() {
    SpriteArt s;
    s.Name = "Coin";
    s.Image = RasterImage(96, 96);
    const Vector2 c = centre(s.Image);
    const float r = 42.0f;
    s.Image.Paint([&](Vector2 p) { return Circle(p, c + Vector2(1.5f, -2.5f), r); }, Color(0, 0, 0, 0.45f), 5.0f);
    // Edge, face, inner ring, embossed star.
    s.Image.Paint([&](Vector2 p) { return Circle(p, c, r); }, Color(0.70f, 0.42f, 0.05f, 1));
    // The face is smaller than the edge disc and sits 1.5 px higher, so the rim shows 3 px at the
    // top and 6 px at the bottom, which gives the coin its thickness.
    s.Image.Paint([&](Vector2 p) { return Circle(p, c + Vector2(0, 1.5f), r - 4.5f); }, [&](Vector2 p) {
        const float t = std::clamp((p.y - c.y + r) / (2 * r), 0.0f, 1.0f);
        return ArtStyle::Mix(Color(0.96f, 0.62f, 0.10f, 1), Color(1.0f, 0.90f, 0.38f, 1), t);
    });
    s.Image.Paint([&](Vector2 p) { return Ring(p, c + Vector2(0, 1.5f), r - 11.0f, 1.6f); }, Color(0.80f, 0.50f, 0.06f, 1));
    std::vector<Vector2> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up. Even ones are tips at 20 px and odd
        // ones notches at 8.5 px, so the star stands on two points.
        const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
        const float rr = i % 2 == 0 ? 20.0f : 8.5f;
        star.push_back(c + Vector2(0, 1.0f) + Vector2(std::cos(a), std::sin(a)) * rr);
    }
    // Sampling 1.2 px higher draws this dark copy 1.2 px lower. It has to come before the light
    // star, which leaves only its lower edges showing.
    s.Image.Paint([&](Vector2 p) { return Polygon(p + Vector2(0, 1.2f), star) - 0.8f; }, Color(0.72f, 0.42f, 0.04f, 1));
    s.Image.Paint([&](Vector2 p) { return Polygon(p, star) - 0.8f; }, Color(1.0f, 0.96f, 0.70f, 1));
    // A glint on the upper left of the face.
    s.Image.Paint([&](Vector2 p) { return Arc(p, c, r - 7.0f, kPi * 0.55f, kPi * 0.9f) - 2.0f; }, Color(1, 1, 1, 0.55f),
                  1.5f);
    return s;
}

SpriteArt lockBadge() {
    SpriteArt s;
    s.Name = "LockBadge";
    s.Image = RasterImage(96, 96);
    const Vector2 c = centre(s.Image);
    const float r = 42.0f;
    s.Image.Paint([&](Vector2 p) { return Circle(p, c + Vector2(0, -2), r); }, Color(0, 0, 0, 0.45f), 5.0f);
    s.Image.Paint([&](Vector2 p) { return Circle(p, c, r); }, Color(0.07f, 0.08f, 0.11f, 0.9f));
    s.Image.Paint([&](Vector2 p) { return Ring(p, c, r - 2.5f, 2.5f); }, ArtStyle::kGold);
    auto padlock = [&](Vector2 p) {
        const Vector2 q = p - c;
        // Body and shackle together run from y = -22 to about 22, so the padlock is centred on the
        // badge although neither part is.
        float body = Box(q, Vector2(0, -8), Vector2(17, 14), 4);
        // The arc covers the upper half circle, and two legs carry its ends from y = 8 down to 2.
        // The body's top is at 6, so the legs sink 4 px into it and leave no seam.
        const float shackle = Unite(Arc(q, Vector2(0, 8), 10.5f, 0, kPi) - 3.6f,
                                    Unite(Segment(q, Vector2(-10.5f, 8), Vector2(-10.5f, 2)) - 3.6f,
                                          Segment(q, Vector2(10.5f, 8), Vector2(10.5f, 2)) - 3.6f));
        body = Unite(body, shackle);
        // The slot reaches up to y = -6 and the circle down to -9, so they overlap and form one
        // hole.
        const float keyhole = Unite(Circle(q, Vector2(0, -5), 4.0f),
                                    Box(q, Vector2(0, -11), Vector2(1.8f, 5), 1.0f));
        // The keyhole is cut last, from the joined shape, so it stays open and shows the badge
        // behind. The shadow uses the same function and has the hole too.
        return Subtract(body, keyhole);
    };
    s.Image.Paint([&](Vector2 p) { return padlock(p + Vector2(-1, 1.5f)); }, Color(0, 0, 0, 0.5f), 3.0f);
    s.Image.Paint(padlock, Color(1, 1, 1, 1));
    return s;
}

SpriteArt logo() {
    SpriteArt s;
    s.Name = "Logo";
    s.Image = RasterImage(1008, 376);
    const float shear = 0.2f;
    // Both lines report into this one string. A letter without a design brings a warning but does
    // not stop the logo.
    std::string unknown;
    // Two lines: a lighter "BIG CITY" over a heavy "BRAWLER".
    StrokeFont top = StrokeFont::Lay("BIG CITY", Vector2(0, 0), 84.0f, 30.0f, shear, &unknown);
    StrokeFont bottom = StrokeFont::Lay("BRAWLER", Vector2(0, 0), 140.0f, 36.0f, shear, &unknown);
    if (!unknown.empty()) engine::Diag::Warning("uiart: logo letters without a design drawn as spaces: '" + unknown + "'");
    // Finds the leftmost and rightmost stroke ends and moves the line so that their middle is at
    // 504, half the image width. For ends at 10 and 700 the shift is 504 - 355 = 149. Rounding
    // keeps the shift on whole pixels.
    auto centreLine = [&](StrokeFont& f, float baseline) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& st : f.Strokes) lo = std::min(lo, st.Min.x), hi = std::max(hi, st.Max.x);
        f.Offset(Vector2(std::round(504.0f - (lo + hi) * 0.5f), baseline));
    };
    // Both lines are laid at y = 0 and get their height here. The face gradients below repeat 250
    // and 56 along with the letter heights 84 and 140, so these numbers have to change together.
    centreLine(top, 250.0f);
    centreLine(bottom, 56.0f);
    const float wTop = 12.0f, wBottom = 22.0f;  // stroke half widths, px
    // Each line subtracts its own half width before the minimum, so one distance covers thin and
    // heavy letters and a single outline can run round both.
    auto fill = [&](Vector2 p) { return std::min(top.Distance(p) - wTop, bottom.Distance(p) - wBottom); };

    // Shadow, a heavy dark outline, a thin light keyline inside it, then the faces.
    s.Image.Paint([&](Vector2 p) { return fill(p + Vector2(-6, 9)) - 11.0f; }, Color(0, 0, 0, 0.55f), 10.0f);
    // Each layer is smaller than the one before, so order matters: growing by 11 px and then by 4
    // leaves 7 px of dark outline around a 4 px keyline. Gaps under 22 px between letters close up
    // in the dark layer.
    s.Image.Paint([&](Vector2 p) { return fill(p) - 11.0f; }, Color(0.05f, 0.06f, 0.10f, 1));
    s.Image.Paint([&](Vector2 p) { return fill(p) - 4.0f; }, Color(0.98f, 0.30f, 0.16f, 1));
    // The faces are painted line by line because each has its own stroke width and gradient.
    s.Image.Paint([&](Vector2 p) { return top.Distance(p) - wTop; }, [&](Vector2 p) {
        const float t = std::clamp((p.y - 250.0f) / 84.0f, 0.0f, 1.0f);
        return ArtStyle::Mix(Color(0.80f, 0.86f, 0.95f, 1), Color(1, 1, 1, 1), t);
    });
    s.Image.Paint([&](Vector2 p) { return bottom.Distance(p) - wBottom; }, [&](Vector2 p) {
        const float t = std::clamp((p.y - 56.0f) / 140.0f, 0.0f, 1.0f);
        return ArtStyle::Mix(Color(1.0f, 0.55f, 0.08f, 1), Color(1.0f, 0.92f, 0.32f, 1), t);
    });
    s.HasPivot = true;
    s.Pivot = {0.5f, 0.5f};
    return s;
}

}  // namespace

void UiArt::AddPanels(std::vector<SpriteArt>& out) {
    out.push_back(panel("PanelDark", Color(0.06f, 0.07f, 0.10f, 0.90f), Color(1, 1, 1, 0.16f), 20));
    out.push_back(panel("PanelLight", Color(0.95f, 0.96f, 0.98f, 0.97f), Color(0.55f, 0.60f, 0.68f, 0.6f), 20));
    out.push_back(panel("PanelAccent", Color(0.98f, 0.42f, 0.14f, 0.95f), Color(1, 1, 1, 0.30f), 20));
    out.push_back(menuButton("ButtonWide", Color(1.0f, 0.62f, 0.12f, 1), Color(0.72f, 0.30f, 0.05f, 1)));
    out.push_back(menuButton("ButtonWideDark", Color(0.22f, 0.26f, 0.34f, 1), Color(0.08f, 0.09f, 0.13f, 1)));
}

void UiArt::AddBadges(std::vector<SpriteArt>& out) {
    out.push_back(coin());
    out.push_back(lockBadge());
}

void UiArt::AddLogo(std::vector<SpriteArt>& out) { out.push_back(logo()); }

}  // namespace tools
