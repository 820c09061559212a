// FreeType behind Font: faces from memory, one glyph cache per pixel size, a shelf-packed atlas.
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

// The lambda runs once and its result is kept even when FreeType fails to start, so later calls
// return null again without a retry; FromMemory turns that null into an error.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Diag::Error("ui: FreeType did not start; text is not drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

// Shared by all fonts: when one font's atlas grows, the number changes for everyone.
uint64_t g_generation = 1;

constexpr int kFirstAtlasSize = 512;
constexpr int kMaxAtlasSize = 4096;
constexpr int kPad = 1;  // px of clear texels around each glyph so filtering never bleeds
constexpr int kWhite = 4;  // px, the opaque block's side

}  // namespace

struct Font::Impl {
    std::string bytes;  // FreeType reads the face from here for as long as it lives
    FT_Face face = nullptr;
    int currentSize = 0;
    // Keyed by clamped pixel size, then codepoint. Map nodes do not move on insertion, so
    // references handed out by Glyph survive later calls.
    std::map<std::pair<int, char32_t>, GlyphInfo> glyphs;
    std::shared_ptr<Texture> atlas = std::make_shared<Texture>();
    int size = kFirstAtlasSize;
    // The cursor starts right of the opaque block, at x = 1 + 4 + 1 = 6, and the first shelf is
    // already as tall as the block, so no glyph lands on it.
    int shelfX = kPad + kWhite + kPad, shelfY = kPad, shelfHeight = kWhite;
    bool fullReported = false;
    std::string name;

    // This body runs before the members are destroyed, so bytes is still there while FreeType
    // closes the face.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }

    // The face has one active size, shared by glyph loading, kerning and line metrics, so each of
    // them must call this first. currentSize changes only on success.
    bool setSize(int px) {
        if (px == currentSize) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) return false;
        currentSize = px;
        return true;
    }

    // Atlas storage is bottom row first; the packer thinks top-down.
    uint8_t* texel(int x, int yFromTop) {
        // At size 512, yFromTop 1 is row 510. The returned pointer goes stale once grow replaces
        // the pixels.
        const int row = size - 1 - yFromTop;
        return &atlas->pixels[(static_cast<size_t>(row) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
    }

    void clearAtlas() {
        atlas->width = atlas->height = size;
        atlas->pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
        // Clear texels are white with zero alpha, not black, so linear filtering at a glyph's edge
        // fades it out without darkening its colour.
        for (size_t i = 0; i < atlas->pixels.size(); i += 4) atlas->pixels[i] = atlas->pixels[i + 1] = atlas->pixels[i + 2] = 255;
        // An opaque block in the corner: plain rectangles draw from it, so they batch with text.
        for (int y = kPad; y < kPad + kWhite; ++y)
            for (int x = kPad; x < kPad + kWhite; ++x) texel(x, y)[3] = 255;
    }

    // Doubles the atlas keeping every glyph where it is (in pixels from the top-left).
    bool grow() {
        if (size >= kMaxAtlasSize) return false;
        std::vector<uint8_t> old = std::move(atlas->pixels);
        const int oldSize = size;
        // Must come before clearAtlas, which allocates by size, as texel addresses by it.
        size *= 2;
        clearAtlas();
        // Row length and bottom-up origin both change, so rows are copied one at a time: from 512
        // to 1024, the top row moves from row 511 to row 1023.
        for (int y = 0; y < oldSize; ++y) {
            const uint8_t* src = &old[(static_cast<size_t>(oldSize - 1 - y) * static_cast<size_t>(oldSize)) * 4];
            std::memcpy(texel(0, y), src, static_cast<size_t>(oldSize) * 4);
        }
        // Pixel positions still hold, but UVs divide by size: what was 100/512 is now 100/1024, so
        // UVs computed earlier are stale.
        ++g_generation;
        return true;
    }

    bool place(int w, int h, int& x, int& y) {
        for (;;) {
            // A glyph that would cross the right edge opens a new shelf, one pad below the tallest
            // glyph so far: at size 512, 505 + 10 + 1 is too wide.
            if (shelfX + w + kPad > size) shelfX = kPad, shelfY += shelfHeight + kPad, shelfHeight = 0;
            if (shelfY + h + kPad <= size && w + 2 * kPad <= size) {
                x = shelfX, y = shelfY;
                shelfX += w + kPad;
                shelfHeight = std::max(shelfHeight, h);
                return true;
            }
            // The cursor survives growth, so the retry tests the same spot against the doubled
            // size; this ends when the atlas reaches kMaxAtlasSize.
            if (!grow()) return false;
        }
    }
};

Font::Font(std::unique_ptr<Impl> impl, std::string name) : impl_(std::move(impl)), name_(std::move(name)) {}
Font::~Font() = default;

uint64_t Font::atlasGeneration() { return g_generation; }

std::shared_ptr<Font> Font::FromMemory(std::string bytes, const std::string& name, std::string& error) {
    FT_Library lib = library();
    if (!lib) {
        error = "font '" + name + "': FreeType is not available";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // The string must be in its final place before the face opens, because FreeType keeps the
    // pointer and makes no copy. Afterwards only the unique_ptr moves, not the Impl, so the
    // address holds.
    impl->bytes = std::move(bytes);
    impl->name = name;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(impl->bytes.data()),
                           static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face) != 0 ||
        !impl->face) {
        impl->face = nullptr;
        error = "font '" + name + "': not a font FreeType can read";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(impl->face)) {
        error = "font '" + name + "': not a scalable (TrueType or OpenType) font";
        return nullptr;
    }
    impl->atlas->name = "glyphs:" + name;
    impl->atlas->linearFilter = true;
    impl->atlas->repeat = false;
    impl->clearAtlas();
    return std::shared_ptr<Font>(new Font(std::move(impl), name));
}

const GlyphInfo& Font::Glyph(char32_t codepoint, int pixelSize) {
    // Sizes out of range share the entry of the nearest bound, so 0 px and 1 px use the same key.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_pair(pixelSize, codepoint);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    GlyphInfo g;
    FT_Face face = impl_->face;
    // A codepoint the font lacks still loads, as glyph 0, the font's missing-glyph shape.
    if (impl_->setSize(pixelSize) &&
        FT_Load_Char(face, static_cast<FT_ULong>(codepoint), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // FreeType counts in 1/64 px, so an advance of 640 is 10 px.
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        // Blank glyphs such as the space keep their advance but take no room in the atlas.
        if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            int x = 0, y = 0;
            if (impl_->place(g.width, g.height, x, y)) {
                for (int row = 0; row < g.height; ++row) {
                    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                    uint8_t* dst = impl_->texel(x, y + row);
                    // Only alpha is written; the colour is already white from clearAtlas, which
                    // lets the vertex colour tint the text.
                    for (int col = 0; col < g.width; ++col) dst[col * 4 + 3] = src[col];
                }
                g.atlasX = x, g.atlasY = y;
                g.valid = true;
                impl_->atlas->MarkModified();
            } else if (!impl_->fullReported) {
                impl_->fullReported = true;
                Diag::Warning("font '" + name_ + "': glyph atlas is full at " + std::to_string(kMaxAtlasSize) +
                              " px; further glyphs are not drawn");
            }
        }
    }
    // Failed and blank glyphs are cached too, so they are not tried again.
    return impl_->glyphs.emplace(key, g).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
    FT_Face face = impl_->face;
    if (!FT_HAS_KERNING(face) || !impl_->setSize(std::clamp(pixelSize, 1, 512))) return 0.0f;
    FT_Vector k{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k);
    return static_cast<float>(k.x) / 64.0f;
}

float Font::Ascender(int pixelSize) {
    if (!impl_->setSize(std::clamp(pixelSize, 1, 512))) return 0.0f;
    return static_cast<float>(impl_->face->size->metrics.ascender) / 64.0f;
}

float Font::Descender(int pixelSize) {
    if (!impl_->setSize(std::clamp(pixelSize, 1, 512))) return 0.0f;
    // FreeType gives depths below the baseline as negative; -256 becomes 4 px.
    return -static_cast<float>(impl_->face->size->metrics.descender) / 64.0f;
}

float Font::LineHeight(int pixelSize) {
    if (!impl_->setSize(std::clamp(pixelSize, 1, 512))) return 0.0f;
    return static_cast<float>(impl_->face->size->metrics.height) / 64.0f;
}

const std::shared_ptr<Texture>& Font::atlas() const { return impl_->atlas; }

Vector2 Font::WhiteUV() const {
    const float s = static_cast<float>(impl_->size);
    // This is 1 + 2 = 3, so at size 512 the UV is (3/512, 509/512), where linear filtering mixes
    // only texels of the block.
    const float c = static_cast<float>(kPad) + static_cast<float>(kWhite) * 0.5f;  // texel edge inside the block
    return {c / s, (s - c) / s};
}

Rect Font::UV(const GlyphInfo& g) const {
    const float s = static_cast<float>(impl_->size);
    // V runs bottom up, so the origin is the glyph's lower edge: atlasY 10 and height 20 at size
    // 512 give 482/512.
    return Rect(static_cast<float>(g.atlasX) / s, (s - static_cast<float>(g.atlasY + g.height)) / s,
                static_cast<float>(g.width) / s, static_cast<float>(g.height) / s);
}

namespace {

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

std::shared_ptr<Font> loadFont(const std::string& path, std::string& error) {
    std::optional<std::string> bytes;
    const std::string builtin = "builtin/";
    if (path.rfind(builtin, 0) == 0) {
        const std::string n = path.substr(builtin.size());
        if (n != "DejaVuSans" && n != "DejaVuSans-Bold") {
            error = "no built-in font '" + path + "' (DejaVuSans, DejaVuSans-Bold)";
            return nullptr;
        }
        bytes = Content::ReadFile(kDejaVuDir + n + ".ttf", &error);
    } else {
        auto file = Content::Resolve(path, &error);
        if (!file) return nullptr;
        bytes = Content::ReadFile(*file, &error);
    }
    if (!bytes) return nullptr;
    return Font::FromMemory(std::move(*bytes), path, error);
}

[[maybe_unused]] const bool g_registered = [] {
    Assets::RegisterLoader<Font>(loadFont);
    return true;
}();

}  // namespace

// Loading is attempted once; after a failure this keeps returning null, which callers must handle.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string error;
        font = Assets::Load<Font>("builtin/DejaVuSans", error);
        if (!font) Diag::Error("ui: the default font is missing (" + error + "); install fonts-dejavu-core");
    }
    return font;
}

}  // namespace engine
