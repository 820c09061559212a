#pragma once
// An RGBA colour with float channels, nominally 0..1 (values above 1 are allowed for HDR tints;
// the byte conversions clamp). Channels are in whatever space the caller keeps them; linear() and
// gamma() convert between sRGB-encoded ("gamma") and linear light with the exact sRGB curve.
#include <cmath>
#include <cstdint>

#include "engine/core/Mathf.h"
#include "engine/core/Vector4.h"

namespace engine {

class Color {
public:
    float r = 0.0f;  // 0..1
    float g = 0.0f;  // 0..1
    float b = 0.0f;  // 0..1
    float a = 1.0f;  // 0..1, 1 = opaque

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Bytes 0..255 per channel.
    static constexpr Color FromBytes(uint8_t r8, uint8_t g8, uint8_t b8, uint8_t a8 = 255) {
        return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
    }
    // 0xRRGGBBAA, the order colours are written in ("#RRGGBBAA").
    static constexpr Color FromRGBA32(uint32_t rgba) {
        return FromBytes(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                         static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
    }
    // Each channel clamped to 0..1 and rounded to the nearest byte; 0xRRGGBBAA.
    uint32_t ToRGBA32() const {
        return (uint32_t{ToByte(r)} << 24) | (uint32_t{ToByte(g)} << 16) | (uint32_t{ToByte(b)} << 8) |
               uint32_t{ToByte(a)};
    }
    // Clamped to 0..1 and rounded; NaN gives 0.
    static uint8_t ToByte(float c) {
        if (!(c > 0.0f)) return 0;
        if (c >= 1.0f) return 255;
        return static_cast<uint8_t>(c * 255.0f + 0.5f);
    }

    float operator[](int i) const {
        switch (i) {
            case 0:
                return r;
            case 1:
                return g;
            case 2:
                return b;
            case 3:
                return a;
            default:
                return detail::MathIndexOutOfRange("Color", i, 4);
        }
    }
    float& operator[](int i) {
        switch (i) {
            case 0:
                return r;
            case 1:
                return g;
            case 2:
                return b;
            case 3:
                return a;
            default:
                return detail::MathIndexOutOfRange("Color", i, 4);
        }
    }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Channel by channel: a tint.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    friend constexpr Color operator*(float s, const Color& c) { return c * s; }
    Color& operator+=(const Color& o) { return *this = *this + o; }
    Color& operator-=(const Color& o) { return *this = *this - o; }
    Color& operator*=(const Color& o) { return *this = *this * o; }
    Color& operator*=(float s) { return *this = *this * s; }
    // Same threshold as vectors: squared difference below 1e-10.
    friend constexpr bool operator==(const Color& x, const Color& y) {
        Color d = x - y;
        return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
    }

    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    // sRGB-encoded -> linear light (alpha untouched).
    Color linear() const { return {GammaToLinear(r), GammaToLinear(g), GammaToLinear(b), a}; }
    // Linear light -> sRGB-encoded (alpha untouched).
    Color gamma() const { return {LinearToGamma(r), LinearToGamma(g), LinearToGamma(b), a}; }
    static float GammaToLinear(float c) {
        if (c <= 0.04045f) return c / 12.92f;
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    static float LinearToGamma(float c) {
        if (c <= 0.0031308f) return c * 12.92f;
        return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    }

    // Perceived brightness (Rec. 709 weights) of a linear colour.
    constexpr float grayscale() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
};

}  // namespace engine
