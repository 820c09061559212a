#pragma once
// The house style every interface sprite shares: translucent dark discs with a coloured rim and
// a white glyph with a soft shadow, flat rounded panels with a thin light edge, and one palette.
// Sizes are for the design resolution (1920x1080 canvas units); the same layers read at half
// size on small phones because every stroke is at least 9 px wide at design size.
#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "tools/uiart/RasterImage.h"

namespace tools {

class ArtStyle {
public:
    using Shape = std::function<float(engine::Vector2)>;

    // Palette (straight alpha).
    static constexpr engine::Color kDiscFill{0.055f, 0.065f, 0.085f, 0.58f};
    static constexpr engine::Color kGlyph{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr engine::Color kShadow{0.0f, 0.0f, 0.0f, 0.55f};
    static constexpr engine::Color kInk{0.05f, 0.06f, 0.09f, 1.0f};  // outlines on light art
    static constexpr engine::Color kRed{0.98f, 0.27f, 0.22f, 1.0f};
    static constexpr engine::Color kAmber{1.0f, 0.70f, 0.16f, 1.0f};
    static constexpr engine::Color kGreen{0.30f, 0.86f, 0.42f, 1.0f};
    static constexpr engine::Color kCyan{0.22f, 0.78f, 0.98f, 1.0f};
    static constexpr engine::Color kBlue{0.36f, 0.56f, 1.0f, 1.0f};
    static constexpr engine::Color kSteel{0.80f, 0.85f, 0.92f, 1.0f};
    static constexpr engine::Color kGold{1.0f, 0.80f, 0.22f, 1.0f};

    // A round touch button of size x size px: soft drop shadow, dark disc, coloured rim. A flat
    // disc has no top-to-bottom shading, so it can be nine-sliced into a pill.
    static RasterImage ButtonDisc(int size, const engine::Color& rim, bool flat = false);
    // The glyph over it: shadow first (offset down-right, blurred), then the white shape. The
    // glyph is given in coordinates centred on the image, y up, 128 px design units; it is
    // scaled to the image size.
    static void Glyph(RasterImage& img, const Shape& shape, const engine::Color& colour = kGlyph);
    // Shape evaluated in 128-unit design coordinates centred on an image of the given size.
    static Shape Centred(int size, const Shape& designShape);

    static engine::Color Mix(const engine::Color& a, const engine::Color& b, float t);
    static engine::Color WithAlpha(const engine::Color& c, float a);
};

}  // namespace tools
