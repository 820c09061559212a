/*
 * Stores and blends the pixels of a picture and exports them as 8-bit rows. Colour is held
 * premultiplied by alpha: Over multiplies on the way in, while At and ToRgba8TopDown divide on the
 * way out. Place copies the stored values as they are, since both images use the same form.
 */
#include "tools/uiart/RasterImage.h"

#include <cmath>

namespace tools {

// Width and Height are declared before Pixels, so they are already clamped when the buffer size is
// computed from them. A negative side gives an empty image.
RasterImage::RasterImage(int width, int height)
    : Width(std::max(width, 0)), Height(std::max(height, 0)),
      Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4, 0.0f) {}

// Source-over blending, with coverage scaling the colour's alpha. White at alpha 0.5 over opaque
// black gives 0.5 in each colour channel and 0.5 + 1 * 0.5 = 1 in alpha. Pixels outside the image
// are ignored.
void RasterImage::Over(int x, int y, const engine::Color& c, float cover) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    float* px = &Pixels[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4];
    const float a = std::clamp(c.a, 0.0f, 1.0f) * std::clamp(cover, 0.0f, 1.0f);
    const float keep = 1.0f - a;
    px[0] = std::clamp(c.r, 0.0f, 1.0f) * a + px[0] * keep;
    px[1] = std::clamp(c.g, 0.0f, 1.0f) * a + px[1] * keep;
    px[2] = std::clamp(c.b, 0.0f, 1.0f) * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void RasterImage::Place(const RasterImage& src, int x, int y) {
    for (int sy = 0; sy < src.Height; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= Height) continue;
        for (int sx = 0; sx < src.Width; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= Width) continue;
            const size_t s = (static_cast<size_t>(sy) * static_cast<size_t>(src.Width) + static_cast<size_t>(sx)) * 4;
            const size_t d = (static_cast<size_t>(dy) * static_cast<size_t>(Width) + static_cast<size_t>(dx)) * 4;
            // Overwrites all four channels without blending, so transparent source pixels also
            // replace what was here.
            for (int k = 0; k < 4; ++k) Pixels[d + static_cast<size_t>(k)] = src.Pixels[s + static_cast<size_t>(k)];
        }
    }
}

engine::Color RasterImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return engine::Color::clear();
    const float* px = &Pixels[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4];
    // Avoids dividing by zero where nothing was painted.
    if (px[3] <= 0.0f) return engine::Color(0, 0, 0, 0);
    return engine::Color(px[0] / px[3], px[1] / px[3], px[2] / px[3], px[3]);
}

std::vector<uint8_t> RasterImage::ToRgba8TopDown() const {
    const size_t n = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    std::vector<float> rgb(n * 3, 0.0f);
    std::vector<uint8_t> alpha(n, 0);
    std::vector<uint8_t> known(n, 0);
    auto toByte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < n; ++i) {
        const float a = Pixels[i * 4 + 3];
        alpha[i] = toByte(a);
        // Tests the rounded byte, not the float: alpha 0.001 rounds to 0, so that pixel takes its
        // colour from neighbours like an unpainted one. It also keeps the division below away from
        // zero.
        if (alpha[i] > 0) {
            for (int k = 0; k < 3; ++k) rgb[i * 3 + static_cast<size_t>(k)] = Pixels[i * 4 + static_cast<size_t>(k)] / a;
            known[i] = 1;
        }
    }
    // A few rings of bleed cover the gutter a bilinear sample can reach at any scale the
    // interface draws at (no mip maps: the UI samples the base level only).
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass reads the old arrays and writes copies, so colour grows by exactly one ring.
        // Writing in place would let it run along the scan direction within a single pass. Four
        // passes reach four pixels, matching the packer's default gutter.
        std::vector<uint8_t> next = known;
        std::vector<float> out = rgb;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x);
                if (known[i]) continue;
                float sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= Width || ny >= Height) continue;
                        const size_t j = static_cast<size_t>(ny) * static_cast<size_t>(Width) + static_cast<size_t>(nx);
                        if (!known[j]) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += rgb[j * 3 + static_cast<size_t>(k)];
                        ++count;
                    }
                if (count == 0) continue;
                // Plain average of the known neighbours: reds of 1.0 and 0.5 give 0.75. Alpha is
                // left alone, so the filled pixel stays invisible.
                for (int k = 0; k < 3; ++k) out[i * 3 + static_cast<size_t>(k)] = sum[k] / static_cast<float>(count);
                next[i] = 1;
            }
        rgb.swap(out);
        known.swap(next);
    }
    std::vector<uint8_t> bytes(n * 4);
    for (int y = 0; y < Height; ++y) {
        // Flips the rows: with Height 4, bottom row 0 lands in output row 3.
        const int row = Height - 1 - y;
        for (int x = 0; x < Width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x);
            const size_t o = (static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4;
            for (int k = 0; k < 3; ++k) bytes[o + static_cast<size_t>(k)] = toByte(rgb[i * 3 + static_cast<size_t>(k)]);
            bytes[o + 3] = alpha[i];
        }
    }
    return bytes;
}

}  // namespace tools
