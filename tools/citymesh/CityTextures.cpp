/*
 * Paints small square detail textures from hashed noise and simple pattern rules, and encodes them
 * as PNG. Make picks a texel function by name and Draw runs it over every pixel, passing the
 * position both as 0 to 1 coordinates for patterns and as pixel numbers for single-pixel grain.
 * Everything derives from those and from fixed seeds, with no stored state. Pattern counts and
 * noise periods are whole numbers, which lets opposite edges meet.
 */
#include "tools/citymesh/CityTextures.h"

#include <algorithm>
#include <cmath>
#include <stb/stb_image_write.h>

namespace tools {
namespace {

// Lattice noise that wraps at `period` cells, so the textures tile without seams.
float Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow, which the mixing relies on. The low 24 bits are kept
    // because a float holds them exactly, giving 0 to 1 with both ends possible.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without visible creases.
float Smooth(float t) { return t * t * (3 - 2 * t); }

float Noise(float u, float v, int period, uint32_t seed) {
    float x = u * period, y = v * period;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = Smooth(x - x0), fy = Smooth(y - y0);
    // Adding period before the second remainder handles negative cells: with period 8, cell 8
    // becomes 0 and cell -1 becomes 7.
    auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float Fbm(float u, float v, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cell count, which stays whole and so still wraps, and takes its
        // own seed so that the layers do not repeat each other.
        sum += Noise(u, v, period << o, seed + static_cast<uint32_t>(o)) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    // Dividing by the sum of the weights keeps the result in 0 to 1 for any octave count from 1
    // up; three octaves sum to 0.875.
    return sum / norm;
}

struct Rgb {
    float r, g, b;
};

template <class F>
CityTextures::Image Draw(const std::string& name, int size, F&& texel) {
    CityTextures::Image img;
    img.name = name;
    img.size = size;
    img.rgba.resize(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at pixel centres keeps u and v strictly between 0 and 1, so the cell
            // numbers made from them stay in range.
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            Rgb c = texel(u, v, x, y);
            uint8_t* p = &img.rgba[static_cast<size_t>((y * size + x) * 4)];
            auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    return img;
}

Rgb Grey(float g) { return {g, g, g}; }

}  // namespace

std::vector<std::string> CityTextures::Names() { return {"asphalt", "paving", "grass", "plaster", "brick", "metal"}; }

CityTextures::Image CityTextures::Make(const std::string& name) {
    if (name == "asphalt")  // 6 m tile: grain, pale stones, a few darker patches
        return Draw(name, 256, [](float u, float v, int x, int y) {
            float g = 0.84f + 0.12f * Fbm(u, v, 8, 11, 4) - 0.06f * Fbm(u, v, 3, 12, 2);
            // About 1.5% of the pixels become pale stones and 2% dark specks.
            float s = Hash(x, y, 13);
            if (s > 0.985f) g += 0.12f;
            else if (s < 0.02f) g -= 0.1f;
            return Grey(g);
        });
    if (name == "paving")  // 2 m tile: 4 x 4 slabs of 0.5 m with darker joints and per-slab shade
        return Draw(name, 128, [](float u, float v, int, int) {
            float su = u * 4, sv = v * 4;
            int iu = static_cast<int>(su), iv = static_cast<int>(sv);
            float fu = su - iu, fv = sv - iv;
            // Distance to the nearest slab edge as a share of the slab. Less than 0.035 on both
            // sides of an edge makes a joint 3.5 cm wide.
            float joint = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
            float g = 0.88f + 0.08f * Hash(iu, iv, 21) + 0.05f * Fbm(u, v, 8, 22, 3);
            if (joint < 0.035f) g *= 0.7f;
            return Grey(g);
        });
    if (name == "grass")  // 4 m tile: blotchy greens (tinted by the lawn colour) and fine blades
        return Draw(name, 256, [](float u, float v, int x, int y) {
            float n = Fbm(u, v, 4, 31, 4), b = Hash(x, y, 32);
            float g = 0.8f + 0.25f * n + 0.08f * (b - 0.5f);
            return Rgb{g * (0.95f + 0.1f * n), g, g * (0.9f + 0.05f * b)};
        });
    if (name == "plaster")  // 4 m tile: soft mottling and fine grain
        return Draw(name, 128, [](float u, float v, int x, int y) {
            return Grey(0.9f + 0.07f * Fbm(u, v, 4, 41, 4) + 0.03f * (Hash(x, y, 42) - 0.5f));
        });
    if (name == "brick")  // 2 m tile: 24 courses of 8 bricks, staggered, mortar lines
        return Draw(name, 256, [](float u, float v, int, int) {
            const int courses = 24, bricks = 8;
            float cv = v * courses;
            int row = static_cast<int>(cv);
            // Odd rows shift by half a brick, so cu can come close to 8.5. The brick cut by the
            // tile's edge then has col 8, which the remainder below turns into 0, giving both
            // halves the same hash. The even number of courses keeps the stagger going from tile
            // to tile.
            float cu = u * bricks + (row % 2) * 0.5f;
            int col = static_cast<int>(cu);
            float fu = cu - col, fv = cv - row;
            bool mortar = fv < 0.12f || fu < 0.035f;
            float shade = 0.82f + 0.16f * Hash(col % bricks, row, 51) + 0.04f * Fbm(u, v, 16, 52, 2);
            return mortar ? Rgb{1.0f, 0.98f, 0.95f} : Rgb{shade, shade * 0.97f, shade * 0.95f};
        });
    if (name == "metal")  // 2 m tile: 1 m plates with seams, rivets and a raised tread pattern
        return Draw(name, 128, [](float u, float v, int, int) {
            float pu = u * 2, pv = v * 2;
            float fu = pu - std::floor(pu), fv = pv - std::floor(pv);
            float g = 0.86f + 0.06f * Fbm(u, v, 4, 61, 3);
            // The tread has 16 x 16 cells of 12.5 cm; the parity of a cell picks one diagonal or
            // the other, so the raised bars alternate in direction.
            float tu = u * 16 - std::floor(u * 16), tv = v * 16 - std::floor(v * 16);
            if ((std::fabs(tu - tv) < 0.12f && (static_cast<int>(u * 16) + static_cast<int>(v * 16)) % 2 == 0) ||
                (std::fabs(tu + tv - 1) < 0.12f && (static_cast<int>(u * 16) + static_cast<int>(v * 16)) % 2 == 1))
                g += 0.08f;
            if (std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv)) < 0.012f) g *= 0.6f;
            return Grey(g);
        });
    return {};
}

std::vector<uint8_t> CityTextures::EncodePng(const Image& image) {
    std::vector<uint8_t> out;
    // The image of an unknown name has size 0 and encodes to no bytes.
    if (image.size <= 0) return out;
    // The writer hands its bytes to the lambda before it returns, so passing the address of a
    // local vector works.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, image.size, image.size, 4, image.rgba.data(), image.size * 4);
    return out;
}

}  // namespace tools
