// The generated HUD and menu atlases as engine/ui loads them: every sprite the scenes name is
// there, rects and nine-slice borders are sound, each picture is real anti-aliased art that
// survives being drawn at phone size, and the files are exactly what the generator makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"
#include "engine/ui/SpriteAtlas.h"
#include "tools/uiart/AtlasBuilder.h"
#include "tools/uiart/UiArt.h"

using namespace engine;

namespace {

struct Expected {
    const char* atlas;
    const char* name;
    bool sliced;  // drawn Sliced: needs a border
    bool icon;    // a picture with edges (not a bar segment or a full-screen overlay)
};

// The names the scenes and the game's HUD refer to.
const Expected kSprites[] = {
    {"sprites/hud.json", "ButtonFire", false, true},        {"sprites/hud.json", "ButtonAim", false, true},
    {"sprites/hud.json", "ButtonJump", false, true},        {"sprites/hud.json", "ButtonRun", false, true},
    {"sprites/hud.json", "ButtonRoll", false, true},        {"sprites/hud.json", "ButtonCrouch", false, true},
    {"sprites/hud.json", "ButtonReload", false, true},      {"sprites/hud.json", "ButtonPickUp", false, true},
    {"sprites/hud.json", "ButtonDrive", false, true},       {"sprites/hud.json", "ButtonNextWeapon", false, true},
    {"sprites/hud.json", "ButtonPreviousWeapon", false, true}, {"sprites/hud.json", "ButtonLeft", false, true},
    {"sprites/hud.json", "ButtonRight", false, true},       {"sprites/hud.json", "ButtonForward", false, true},
    {"sprites/hud.json", "ButtonBack", false, true},        {"sprites/hud.json", "ButtonBrake", false, true},
    {"sprites/hud.json", "ButtonGas", false, true},         {"sprites/hud.json", "ButtonRound", true, true},
    {"sprites/hud.json", "JoystickBase", false, true},      {"sprites/hud.json", "JoystickKnob", false, true},
    {"sprites/hud.json", "Crosshair", false, true},         {"sprites/hud.json", "ScopeOverlay", false, false},
    {"sprites/hud.json", "HealthBarFrame", true, true},     {"sprites/hud.json", "HealthBarFill", false, true},
    {"sprites/hud.json", "ObjectivePointer", false, true},  {"sprites/menu.json", "PanelDark", true, true},
    {"sprites/menu.json", "PanelLight", true, true},        {"sprites/menu.json", "PanelAccent", true, true},
    {"sprites/menu.json", "ButtonWide", true, true},        {"sprites/menu.json", "ButtonWideDark", true, true},
    {"sprites/menu.json", "Coin", false, true},             {"sprites/menu.json", "LockBadge", false, true},
    {"sprites/menu.json", "Logo", false, true},             {"sprites/menu.json", "LoadingBarFrame", true, true},
    {"sprites/menu.json", "LoadingBarFill", false, true},
};
const char* const kAtlases[] = {"sprites/hud.json", "sprites/menu.json"};

std::shared_ptr<SpriteAtlas> LoadAtlas(const std::string& path) {
    std::string error;
    auto atlas = Assets::Load<SpriteAtlas>(path, error);
    EXPECT_TRUE(atlas) << error;
    return atlas;
}

// Straight RGBA of a sprite pixel, (x, y) from the rect's lower-left corner.
struct Px {
    float r, g, b, a;
};
Px At(const Sprite& s, int x, int y) {
    const Texture& t = *s.texture;
    const int tx = static_cast<int>(s.rect.x) + x, ty = static_cast<int>(s.rect.y) + y;
    const uint8_t* p = &t.pixels[(static_cast<size_t>(ty) * static_cast<size_t>(t.width) + static_cast<size_t>(tx)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::string ReadContent(const std::string& path) {
    std::string error;
    auto file = Content::Resolve(path, &error);
    EXPECT_TRUE(file) << error;
    if (!file) return {};
    auto bytes = Content::ReadFile(*file, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes ? *bytes : std::string();
}

TEST(UiAtlas, EveryExpectedSpriteLoadsThroughTheEngine) {
    for (const Expected& e : kSprites) {
        std::string error;
        auto sprite = Assets::Load<Sprite>(std::string(e.atlas) + "#" + e.name, error);
        ASSERT_TRUE(sprite) << error;
        EXPECT_EQ(sprite->name, e.name);
        ASSERT_TRUE(sprite->texture && sprite->texture->valid()) << e.name;
        if (e.sliced) {
            EXPECT_TRUE(sprite->hasBorder()) << e.name << " is drawn sliced but has no border";
        }
    }
}

TEST(UiAtlas, TexturesArePowersOfTwoWithinTheLimit) {
    for (const char* path : kAtlases) {
        auto atlas = LoadAtlas(path);
        ASSERT_TRUE(atlas);
        const int w = atlas->texture->width, h = atlas->texture->height;
        EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0 && w <= 2048) << path << " width " << w;
        EXPECT_TRUE(h > 0 && (h & (h - 1)) == 0 && h <= 2048) << path << " height " << h;
    }
}

TEST(UiAtlas, RectsNeitherOverlapNorTouchAndBordersFit) {
    for (const char* path : kAtlases) {
        auto atlas = LoadAtlas(path);
        ASSERT_TRUE(atlas);
        const auto& s = atlas->sprites;
        for (size_t i = 0; i < s.size(); ++i) {
            const Rect& a = s[i]->rect;
            const Vector4& b = s[i]->border;
            EXPECT_LE(b.x + b.z, a.width) << s[i]->name;
            EXPECT_LE(b.y + b.w, a.height) << s[i]->name;
            for (size_t j = i + 1; j < s.size(); ++j) {
                const Rect& c = s[j]->rect;
                // At least one texel of clear space between any two, or bilinear filtering
                // bleeds one sprite into the other.
                const bool apart = a.x + a.width + 1 <= c.x || c.x + c.width + 1 <= a.x || a.y + a.height + 1 <= c.y ||
                                   c.y + c.height + 1 <= a.y;
                EXPECT_TRUE(apart) << path << ": " << s[i]->name << " and " << s[j]->name << " overlap or touch";
            }
        }
    }
}

TEST(UiAtlas, SlicedCentresStretchWithoutDistortion) {
    // The middle band of a sliced sprite is stretched: along the stretch axis every texel must
    // be the same, or long panels and bars show smeared gradients.
    for (const Expected& e : kSprites) {
        if (!e.sliced) continue;
        std::string error;
        auto s = Assets::Load<Sprite>(std::string(e.atlas) + "#" + e.name, error);
        ASSERT_TRUE(s) << error;
        const int w = static_cast<int>(s->rect.width), h = static_cast<int>(s->rect.height);
        const int l = static_cast<int>(s->border.x), bt = static_cast<int>(s->border.y);
        const int r = static_cast<int>(s->border.z), tp = static_cast<int>(s->border.w);
        float worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = l; x < w - r; ++x) {
                const Px p = At(*s, x, y), q = At(*s, l, y);
                worst = std::max({worst, std::fabs(p.a - q.a), std::fabs(p.r - q.r) * q.a});
            }
        for (int x = 0; x < w; ++x)
            for (int y = bt; y < h - tp; ++y) {
                const Px p = At(*s, x, y), q = At(*s, x, bt);
                worst = std::max({worst, std::fabs(p.a - q.a), std::fabs(p.r - q.r) * q.a});
            }
        EXPECT_LE(worst, 2.0f / 255.0f) << e.name;
    }
}

TEST(UiAtlas, EveryIconIsAntiAliasedArtWithClearMargins) {
    for (const Expected& e : kSprites) {
        if (!e.icon) continue;
        std::string error;
        auto s = Assets::Load<Sprite>(std::string(e.atlas) + "#" + e.name, error);
        ASSERT_TRUE(s) << error;
        const int w = static_cast<int>(s->rect.width), h = static_cast<int>(s->rect.height);
        int solid = 0, partial = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float a = At(*s, x, y).a;
                if (a >= 0.5f) ++solid;
                else if (a > 0.02f) ++partial;
            }
        EXPECT_GT(solid, w * h / 10) << e.name << " is (nearly) empty";
        // Straight edges on whole pixels are crisp by nature; every sprite has rounded parts,
        // and round art is ringed by partial coverage.
        const int needed = e.sliced || std::string(e.name).find("Bar") != std::string::npos ? 16 : std::min(w, h);
        EXPECT_GT(partial, needed) << e.name << " has hard, aliased edges";
        if (e.sliced) continue;  // sliced art runs to its edges by design
        // Free-standing art keeps its edge texels clear, so stretched or rotated sprites do
        // not show a cut-off border.
        float edge = 0;
        for (int x = 0; x < w; ++x) edge = std::max({edge, At(*s, x, 0).a, At(*s, x, h - 1).a});
        for (int y = 0; y < h; ++y) edge = std::max({edge, At(*s, 0, y).a, At(*s, w - 1, y).a});
        if (std::string(e.name).find("BarFill") == std::string::npos) {
            EXPECT_LT(edge, 0.1f) << e.name;
        }
    }
}

TEST(UiAtlas, ButtonGlyphsStayReadableAtPhoneSize) {
    // Box-filter each 128 px button down to 48 px, as a small phone shows it, and ask that the
    // white glyph still stands out from the dark disc: enough bright texels, and a bright core
    // well apart from the disc.
    for (const Expected& e : kSprites) {
        const std::string name = e.name;
        if (name.rfind("Button", 0) != 0 || e.sliced || std::string(e.atlas) != "sprites/hud.json") continue;
        std::string error;
        auto s = Assets::Load<Sprite>(std::string(e.atlas) + "#" + e.name, error);
        ASSERT_TRUE(s) << error;
        const int src = static_cast<int>(s->rect.width), dst = 48;
        int bright = 0;
        for (int y = 0; y < dst; ++y)
            for (int x = 0; x < dst; ++x) {
                float lum = 0, n = 0;
                const int x0 = x * src / dst, x1 = (x + 1) * src / dst, y0 = y * src / dst, y1 = (y + 1) * src / dst;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const Px p = At(*s, sx, sy);
                        lum += (0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b) * p.a;
                        n += 1;
                    }
                if (lum / n > 0.75f) ++bright;
            }
        EXPECT_GE(bright, 40) << name << ": the glyph washes out at 48 px";
    }
}

TEST(UiAtlas, TransparentTexelsCarryNeighbourColourNotBlack) {
    // Straight-alpha bilinear filtering mixes the colour of clear texels next to the art into
    // its edges; a black one would draw a dark fringe around the white bar fill.
    std::string error;
    auto s = Assets::Load<Sprite>("sprites/hud.json#HealthBarFill", error);
    ASSERT_TRUE(s) << error;
    const int w = static_cast<int>(s->rect.width), h = static_cast<int>(s->rect.height);
    int checked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = At(*s, x, y);
            if (p.a > 0) continue;
            bool nextToArt = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && At(*s, nx, ny).a > 0) nextToArt = true;
                }
            if (!nextToArt) continue;
            EXPECT_GT(p.r + p.g + p.b, 1.5f) << "clear texel (" << x << ", " << y << ")";
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

TEST(UiAtlas, FilesAreWhatTheGeneratorMakesEveryTime) {
    struct Sheet {
        const char* path;
        std::vector<tools::SpriteArt> (*build)();
    };
    for (const Sheet& sheet : {Sheet{"sprites/hud", tools::UiArt::HudSprites}, Sheet{"sprites/menu", tools::UiArt::MenuSprites}}) {
        const auto a = tools::AtlasBuilder::Build(sheet.path, sheet.build());
        const auto b = tools::AtlasBuilder::Build(sheet.path, sheet.build());
        ASSERT_TRUE(a.Ok) << a.Error;
        ASSERT_TRUE(b.Ok) << b.Error;
        EXPECT_TRUE(a.Png == b.Png) << sheet.path << ": PNG differs between two runs";
        EXPECT_EQ(a.Json, b.Json) << sheet.path;
        const std::string file = ReadContent(std::string(sheet.path) + ".png");
        const std::vector<uint8_t> png(file.begin(), file.end());
        EXPECT_TRUE(a.Png == png)
            << sheet.path << ".png in the content folder is not what the generator makes now";
        EXPECT_EQ(ReadContent(std::string(sheet.path) + ".json"), a.Json);
    }
}

}  // namespace
