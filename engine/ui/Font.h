#pragma once
// A TrueType font rasterised on demand, glyph by glyph at the exact pixel size it is drawn at
// (so text stays crisp at phone sizes), into one glyph atlas texture per font. Scene data names
// a font by content path (a .ttf file) or "builtin/DejaVuSans" / "builtin/DejaVuSans-Bold".
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/ui/GlyphInfo.h"

namespace engine {

class Texture;


class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }

    // DejaVu Sans (fonts-dejavu-core); null, with one diagnostic, when the file is missing.
    static std::shared_ptr<Font> Default();
    // A font from the bytes of a TrueType file; null with the reason in error.
    static std::shared_ptr<Font> FromMemory(std::string bytes, const std::string& name, std::string& error);

    // The glyph at a pixel size (1..512), rasterised into the atlas on first use.
    const GlyphInfo& Glyph(char32_t codepoint, int pixelSize);
    float Kerning(char32_t left, char32_t right, int pixelSize);
    float Ascender(int pixelSize);   // px above the baseline
    float Descender(int pixelSize);  // px below the baseline (positive)
    float LineHeight(int pixelSize); // px from one baseline to the next

    // The glyph atlas (white, coverage in alpha) and a glyph's rectangle in it in 0..1, origin
    // at the bottom-left like every texture.
    const std::shared_ptr<Texture>& atlas() const;
    Rect UV(const GlyphInfo& g) const;
    // A point of the atlas that is opaque white (plain rectangles draw from it to share batches).
    Vector2 WhiteUV() const;

    // Bumped whenever any font's atlas is resized (texture coordinates made before are stale).
    static uint64_t atlasGeneration();

private:
    struct Impl;
    Font(std::unique_ptr<Impl> impl, std::string name);
    std::unique_ptr<Impl> impl_;
    std::string name_;
};

}  // namespace engine
