#pragma once
// Where one rasterised glyph sits in its font's atlas and how it is placed on the baseline.
namespace engine {

struct GlyphInfo {
    bool valid = false;  // false: nothing to draw (a space, or no room left in the atlas)
    int atlasX = 0;      // px, from the atlas's left edge
    int atlasY = 0;      // px, from the atlas's top edge
    int width = 0;       // px
    int height = 0;      // px
    int bearingX = 0;    // px from the pen to the bitmap's left edge
    int bearingY = 0;    // px from the baseline up to the bitmap's top edge
    float advance = 0;   // px the pen moves on
};

}  // namespace engine
