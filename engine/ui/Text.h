#pragma once
// A string drawn in the element's rectangle: wrapped at word boundaries to its width (or not),
// placed by one of nine alignments, in a TrueType font rasterised at the size it appears on
// screen. "\n" breaks a line; UTF-8 is decoded.
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8
};

class Text : public Graphic {
public:
    std::string text;
    AssetRef<Font> font;                       // none = DejaVu Sans
    int fontSize = 14;                         // canvas units (px at the reference resolution), 1..300
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;                  // multiple of the font's line height
    bool wrap = true;                          // break lines at the rectangle's width

    // The size the text takes unwrapped, in canvas units, at the given glyph pixel density.
    Vector2 PreferredSize(float pixelsPerUnit = 1.0f) const;
    Font* resolvedFont() const;

    void PopulateMesh(const UIMeshContext& ctx) const override;
    void Awake() override;

    // One laid-out line: its characters and its width in pixels at the raster size.
    struct Line {
        std::u32string chars;
        float width = 0;
    };
    // The lines the text breaks into at a pixel size and a maximum width in pixels (<= 0: none).
    std::vector<Line> Layout(int pixelSize, float maxWidthPx) const;
};

}  // namespace engine
