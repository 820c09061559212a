/*
 * Turns a UTF-8 string into textured quads, one per valid glyph. Layout decodes the string and
 * breaks it into lines measured in raster pixels; PreferredSize and PopulateMesh both build on
 * that result and scale it back to canvas units. The raster size is the font size times the pixel
 * density, rounded to a whole number, so the way back is size over rounded size rather than one
 * over the density. PopulateMesh then places the block by its alignment and appends quads to the
 * draw list under the font's atlas.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIMeshContext.h"

// The numbers must match TextAnchor in Text.h, and their order carries meaning: PopulateMesh reads
// the row as value / 3 and the column as value % 3.
BRAWLER_ENUM(engine::TextAnchor, "TextAnchor",
             ({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
               {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}}));

namespace engine {

BRAWLER_COMPONENT(Text, Graphic) {
    r.Field("text", &Text::text);
    r.Field("font", &Text::font);
    r.Field("fontSize", &Text::fontSize);
    r.Field("alignment", &Text::alignment);
    r.Field("lineSpacing", &Text::lineSpacing);
    r.Field("wrap", &Text::wrap);
}

namespace {

// Malformed bytes become U+FFFD so a bad string still shows where it went wrong.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t n = 0;
        char32_t cp = 0;
        if ((b & 0xE0) == 0xC0) n = 1, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) n = 2, cp = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) n = 3, cp = b & 0x07;
        // The last continuation byte, at i + n, has to lie inside the string. For E2 82 AC, n is 2
        // and cp goes 0x02, 0x82, 0x20AC, the euro sign.
        bool ok = n > 0 && i + n < s.size();
        for (size_t k = 1; ok && k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // Skips one byte, not the whole sequence, so a valid character right after a broken lead
        // byte is still read. A string cut off after E2 82 gives two U+FFFD.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

int clampedSize(int fontSize) { return std::clamp(fontSize, 1, 300); }

}  // namespace

void Text::Awake() {
    Graphic::Awake();
    if (fontSize < 1 || fontSize > 300) {
        Diag::Warning("Text '" + transform()->Path() + "': fontSize " + std::to_string(fontSize) + " outside 1..300; clamped");
        fontSize = clampedSize(fontSize);
    }
}

// A font set on the element wins; otherwise one default font is fetched on the first such call and
// kept for later ones. Callers still test the result for null.
Font* Text::resolvedFont() const {
    if (Font* f = font.get()) return f;
    static std::shared_ptr<Font> fallback = Font::Default();
    return fallback.get();
}

// Empty text gives one empty line; a missing font gives no lines. Widths include kerning, so they
// agree with how PopulateMesh moves its pen.
std::vector<Text::Line> Text::Layout(int pixelSize, float maxWidthPx) const {
    std::vector<Line> lines;
    Font* f = resolvedFont();
    if (!f) return lines;
    const std::u32string chars = decodeUtf8(text);
    auto advanceOf = [&](char32_t prev, char32_t c) {
        return f->Glyph(c, pixelSize).advance + (prev ? f->Kerning(prev, c, pixelSize) : 0.0f);
    };
    auto measure = [&](const std::u32string& s) {
        float w = 0;
        char32_t prev = 0;
        for (char32_t c : s) w += advanceOf(prev, c), prev = c;
        return w;
    };
    size_t start = 0;
    // The <= lets a final newline open one more, empty line: for "a\n" the loop runs with start 0
    // and then with start 2, equal to the size.
    while (start <= chars.size()) {
        size_t end = chars.find(U'\n', start);
        if (end == std::u32string::npos) end = chars.size();
        std::u32string paragraph = chars.substr(start, end - start);
        if (!wrap || maxWidthPx <= 0.0f) {
            lines.push_back({paragraph, measure(paragraph)});
        } else {
            // Greedy: words go on the line until the next would pass the width; a single word
            // wider than the line is broken between characters.
            std::u32string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                size_t j = i;
                while (j < paragraph.size() && paragraph[j] != U' ') ++j;
                std::u32string word = paragraph.substr(i, j - i);
                std::u32string candidate = line.empty() ? word : line + U' ' + word;
                if (measure(candidate) <= maxWidthPx || line.empty()) {
                    // A first word too wide for the line is laid down character by character. With
                    // room for three equal characters, abcdefg gives the lines abc and def and
                    // leaves g in line, where the next word may join it.
                    if (line.empty() && measure(word) > maxWidthPx) {
                        for (char32_t c : word) {
                            std::u32string more = line + c;
                            // A line takes at least one character even if that one is too wide, so
                            // no empty line is pushed here.
                            if (!line.empty() && measure(more) > maxWidthPx) {
                                lines.push_back({line, measure(line)});
                                line.clear();
                                more = std::u32string(1, c);
                            }
                            line = more;
                        }
                    } else {
                        line = candidate;
                    }
                } else {
                    lines.push_back({line, measure(line)});
                    line = word;
                }
                i = j < paragraph.size() ? j + 1 : j;
            }
            lines.push_back({line, measure(line)});
        }
        if (end == chars.size()) break;
        start = end + 1;
    }
    return lines;
}

// Size 14 at density 1.5 rasterises at 21 px, and a 90 px line comes back as 90 * 14 / 21 = 60
// units. The negated comparison also turns away a NaN density.
Vector2 Text::PreferredSize(float pixelsPerUnit) const {
    Font* f = resolvedFont();
    if (!f || !(pixelsPerUnit > 0.0f)) return {};
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(clampedSize(fontSize)) * pixelsPerUnit)));
    auto lines = Layout(px, 0.0f);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    const float lineH = f->LineHeight(px) * lineSpacing;
    const float unitsPerPx = static_cast<float>(clampedSize(fontSize)) / static_cast<float>(px);
    return {w * unitsPerPx, lineH * static_cast<float>(lines.size()) * unitsPerPx};
}

void Text::PopulateMesh(const UIMeshContext& ctx) const {
    if (text.empty()) return;
    Font* f = resolvedFont();
    if (!f) return;
    const Color c = FinalColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    const int size = clampedSize(fontSize);
    const float ppu = ctx.pixelsPerUnit > 0.0f ? ctx.pixelsPerUnit : 1.0f;
    // Past 512 px the raster stops growing and upp makes up the difference: size 300 at density 2
    // wants 600, gets 512, and 300 / 512 units per pixel still draws it at size 300.
    const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * ppu)), 1, 512);
    const float upp = static_cast<float>(size) / static_cast<float>(px);  // local units per raster pixel
    const Rect& r = ctx.rect;
    const std::vector<Line> lines = Layout(px, std::fabs(r.width) / upp);

    const float lineH = f->LineHeight(px) * lineSpacing * upp;
    const float ascent = f->Ascender(px) * upp;
    const float blockH = lineH * static_cast<float>(lines.size());
    const int a = static_cast<int>(alignment);
    // LowerCenter is 7, so row 2 and column 1. Y grows upward, and top is the upper edge of the
    // whole block of lines.
    const int row = a / 3, col = a % 3;
    const float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH;

    // An unrotated screen canvas draws glyphs texel for pixel, each on a whole pixel.
    const Matrix4x4& m = ctx.toSurface;
    // True when one raster pixel covers one surface pixel. Size 14 at scale 1.5 has px 21 and 1.5
    // * 14 / 21 = 1; at scale 1.3 it has px 18 and about 1.011, outside the tolerance, so it takes
    // the scaled path.
    const bool pixelExact = !ctx.worldSpace && std::fabs(m(0, 1)) < 1e-5f && std::fabs(m(1, 0)) < 1e-5f &&
                            std::fabs(m(0, 0) * upp - 1.0f) < 1e-3f && std::fabs(m(1, 1) * upp - 1.0f) < 1e-3f;

    ctx.list->SetState(f->atlas(), ctx.viewProjection, ctx.worldSpace);
    const uint32_t color = UIDrawList::PackColor(c);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float w = line.width * upp;
        float penX = col == 0 ? r.xMin() : col == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        const float baseline = top - ascent - lineH * static_cast<float>(li);
        Vector3 origin = m.MultiplyPoint3x4(Vector3(penX, baseline, 0.0f));
        if (pixelExact) origin.x = std::round(origin.x), origin.y = std::round(origin.y);
        float pen = 0.0f;  // raster pixels from the line start
        char32_t prev = 0;
        for (char32_t ch : line.chars) {
            if (prev) pen += f->Kerning(prev, ch, px);
            prev = ch;
            const GlyphInfo& g = f->Glyph(ch, px);
            if (g.valid) {
                const Rect uv = f->UV(g);
                Vector2 t[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
                Vector3 p[4];
                if (pixelExact) {
                    // The pen keeps its fraction and is rounded just for this glyph, so rounding
                    // errors do not add up along the line.
                    const float x0 = origin.x + std::round(pen) + static_cast<float>(g.bearingX);
                    const float y1 = origin.y + static_cast<float>(g.bearingY);
                    const float x1 = x0 + static_cast<float>(g.width), y0 = y1 - static_cast<float>(g.height);
                    p[0] = {x0, y0, origin.z}, p[1] = {x0, y1, origin.z}, p[2] = {x1, y1, origin.z}, p[3] = {x1, y0, origin.z};
                } else {
                    const float x0 = penX + (pen + static_cast<float>(g.bearingX)) * upp;
                    const float y1 = baseline + static_cast<float>(g.bearingY) * upp;
                    const float x1 = x0 + static_cast<float>(g.width) * upp, y0 = y1 - static_cast<float>(g.height) * upp;
                    p[0] = m.MultiplyPoint3x4({x0, y0, 0}), p[1] = m.MultiplyPoint3x4({x0, y1, 0});
                    p[2] = m.MultiplyPoint3x4({x1, y1, 0}), p[3] = m.MultiplyPoint3x4({x1, y0, 0});
                }
                ctx.list->AddQuad(p, t, color);
            }
            // Outside the valid test, because a character without a quad still takes up the width
            // Layout counted for it.
            pen += g.advance;
        }
    }
}

}  // namespace engine
