/*
 * Turns a list of sprites into the bytes of one PNG sheet and the JSON text that describes it, all
 * in memory. Build checks the sprites first, then packs their sizes, copies each picture into the
 * sheet, encodes it and writes the JSON from the same placements. The lists sprites, sizes and at
 * run in parallel: index i is the same sprite in all three. The first failure returns at once with
 * Error set and Ok still false.
 */
#include "tools/uiart/AtlasBuilder.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "tools/common/JsonNumbers.h"
#include "tools/uiart/AtlasPacker.h"

// The engine's renderer carries its own copy of stb_image_write; this one stays private to the
// generator so both can live in one test executable.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tools {

namespace {

// stb passes back the context pointer given to stbi_write_png_to_func; appending keeps the bytes
// right however many pieces they arrive in.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", Round(v, 4));
    return buf;
}

}  // namespace

std::vector<uint8_t> AtlasBuilder::EncodePng(const std::vector<uint8_t>& rgbaTopDown, int width, int height) {
    std::vector<uint8_t> png;
    // An empty result is the failure signal Build tests for. The exact size check keeps stb from
    // reading past the buffer: a 2x3 image must bring 24 bytes.
    if (width <= 0 || height <= 0 || rgbaTopDown.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return png;
    stbi_write_png_compression_level = 9;
    stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgbaTopDown.data(), width * 4);
    return png;
}

AtlasBuilder::Result AtlasBuilder::Build(const std::string& contentPath, const std::vector<SpriteArt>& sprites) {
    Result r;
    std::set<std::string> names;
    std::vector<std::pair<int, int>> sizes;
    for (const SpriteArt& s : sprites) {
        const std::string where = "atlas '" + contentPath + "', sprite '" + s.Name + "': ";
        // Names go into the JSON unescaped, so a quote or backslash would break the string there.
        if (s.Name.empty() || s.Name.find_first_of("#\"\\") != std::string::npos) {
            r.Error = where + "the name must be non-empty without '#', '\"' or '\\'";
            return r;
        }
        if (!names.insert(s.Name).second) {
            r.Error = where + "the name is used twice";
            return r;
        }
        if (s.Image.Width <= 0 || s.Image.Height <= 0) {
            r.Error = where + "the picture is empty";
            return r;
        }
        const auto& b = s.Border;
        // Opposite edges may meet but not overlap: 60 + 60 in a 128 px width leaves 8 px to
        // stretch.
        if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0 || b[0] + b[2] > s.Image.Width || b[1] + b[3] > s.Image.Height) {
            r.Error = where + "the border does not fit inside the picture";
            return r;
        }
        sizes.push_back({s.Image.Width, s.Image.Height});
    }
    AtlasPacker packer;
    std::vector<AtlasPacker::Placement> at;
    if (!packer.Pack(sizes, at, r.Width, r.Height)) {
        r.Error = "atlas '" + contentPath + "': the sprites do not fit in " + std::to_string(packer.MaxSize) + "x" +
                  std::to_string(packer.MaxSize);
        return r;
    }
    RasterImage sheet(r.Width, r.Height);
    // The sheet starts transparent, so the gutters stay clear until the export bleeds colour into
    // them.
    for (size_t i = 0; i < sprites.size(); ++i) sheet.Place(sprites[i].Image, at[i].X, at[i].Y);
    r.Png = EncodePng(sheet.ToRgba8TopDown(), r.Width, r.Height);
    if (r.Png.empty()) {
        r.Error = "atlas '" + contentPath + "': the PNG could not be encoded";
        return r;
    }

    // Sprites by name so the file diffs cleanly whatever order the catalogue lists them in.
    std::vector<size_t> order(sprites.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices instead of sprites keeps each sprite paired with its placement. Names are
    // unique by now, so there are no ties.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sprites[a].Name < sprites[b].Name; });
    std::string j = "{\n  \"texture\": \"" + contentPath + ".png\",\n  \"sprites\": {\n";
    for (size_t k = 0; k < order.size(); ++k) {
        const SpriteArt& s = sprites[order[k]];
        const auto& p = at[order[k]];
        // The rect keeps the packer's y-up, lower-left corner even though the PNG rows are written
        // top first.
        j += "    \"" + s.Name + "\": {\"rect\": [" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ", " +
             std::to_string(s.Image.Width) + ", " + std::to_string(s.Image.Height) + "]";
        const auto& b = s.Border;
        if (b[0] || b[1] || b[2] || b[3])
            j += ", \"border\": [" + std::to_string(b[0]) + ", " + std::to_string(b[1]) + ", " + std::to_string(b[2]) +
                 ", " + std::to_string(b[3]) + "]";
        if (s.HasPivot) j += ", \"pivot\": [" + number(s.Pivot[0]) + ", " + number(s.Pivot[1]) + "]";
        // JSON allows no comma after the last entry.
        j += k + 1 < order.size() ? "},\n" : "}\n";
    }
    j += "  }\n}\n";
    r.Json = std::move(j);
    r.Ok = true;
    return r;
}

}  // namespace tools
