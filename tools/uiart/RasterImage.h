#pragma once
// A floating-point RGBA image that shapes are painted into by their signed distance. Pixels are
// premultiplied while painting (so layers composite without dark fringes) and rows run bottom
// row first with y up, the orientation of every texture and rect in the engine.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace tools {

class RasterImage {
public:
    int Width = 0;              // px
    int Height = 0;             // px
    std::vector<float> Pixels;  // Width * Height * 4, premultiplied RGBA 0..1, bottom row first

    RasterImage() = default;
    RasterImage(int width, int height);

    // Paints colourAt(p) over the image where distance(p) < 0, p being the pixel centre in pixels
    // (y up). The edge is a ramp of `softness` pixels centred on the zero line: 1 is a crisp
    // anti-aliased edge, larger values give glows and soft shadows.
    template <class Distance, class Shade>
    void Paint(Distance distance, Shade colourAt, float softness = 1.0f) {
        const float inv = 1.0f / std::max(softness, 1e-3f);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const engine::Vector2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float d = distance(p);
                const float cover = std::clamp(0.5f - d * inv, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                Over(x, y, colourAt(p), cover);
            }
    }
    template <class Distance>
    void Paint(Distance distance, const engine::Color& colour, float softness = 1.0f) {
        Paint(distance, [&](engine::Vector2) { return colour; }, softness);
    }

    // Composites a straight-alpha colour over pixel (x, y) with the given extra coverage.
    void Over(int x, int y, const engine::Color& c, float cover);
    // Copies src into this image with its lower-left corner at (x, y); src must fit.
    void Place(const RasterImage& src, int x, int y);
    // Straight-alpha colour of a pixel.
    engine::Color At(int x, int y) const;

    // RGBA8, straight alpha, top row first (PNG order). Fully transparent pixels take the colour
    // of their nearest painted neighbours, so bilinear filtering at shape edges and between
    // sprites never pulls in black.
    std::vector<uint8_t> ToRgba8TopDown() const;
};

}  // namespace tools
