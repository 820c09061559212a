// Packing and writing atlases: placements that never collide, the y-up rect convention the
// engine reads back, and refusals that name the sprite at fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"
#include "engine/ui/SpriteAtlas.h"
#include "tools/uiart/AtlasBuilder.h"
#include "tools/uiart/AtlasPacker.h"

namespace {

using tools::AtlasPacker;

// One packing input: sizes holds width and height pairs without their gutters, and what is the
// label printed when a check on that case fails.
struct PackCase {
    const char* what;
    std::vector<std::pair<int, int>> sizes;
};

// Makes n repeatable sizes from seed, widths 8 to 207 and heights 8 to 127, so a failing pack can
// be run again with the same input. The state relies on unsigned 32-bit wrap-around, and the shift
// drops the low bits, which repeat with short periods in a generator of this kind.
std::vector<std::pair<int, int>> Mixed(int n, int seed) {
    std::vector<std::pair<int, int>> s;
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1u;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const int w = 8 + static_cast<int>((x >> 8) % 200);
        x = x * 1664525u + 1013904223u;
        const int h = 8 + static_cast<int>((x >> 8) % 120);
        s.push_back({w, h});
    }
    return s;
}

// Checks the packer's result by geometry alone, not by exact positions, so the packing strategy
// may change as long as the spacing rules hold.
TEST(AtlasPacker, PlacementsStayInsideAndKeepTheirGutters) {
    const PackCase cases[] = {
        {"one", {{100, 50}}},
        {"equal squares", std::vector<std::pair<int, int>>(40, {64, 64})},
        {"one huge and many small", [] {
             auto s = Mixed(30, 3);
             s.push_back({1000, 1000});
             return s;
         }()},
        {"mixed", Mixed(120, 7)},
        {"thin strips", {{900, 6}, {6, 900}, {500, 10}, {10, 500}}},
    };
    for (const PackCase& c : cases) {
        AtlasPacker packer;
        std::vector<AtlasPacker::Placement> at;
        int w = 0, h = 0;
        ASSERT_TRUE(packer.Pack(c.sizes, at, w, h)) << c.what;
        // Placements are matched to sizes by index below, so a missing one must stop the test
        // before it is read.
        ASSERT_EQ(at.size(), c.sizes.size());
        EXPECT_TRUE((w & (w - 1)) == 0 && (h & (h - 1)) == 0) << c.what;
        const int g = packer.Gutter;
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_GE(at[i].X, g) << c.what;
            EXPECT_GE(at[i].Y, g) << c.what;
            EXPECT_LE(at[i].X + c.sizes[i].first + g, w) << c.what;
            EXPECT_LE(at[i].Y + c.sizes[i].second + g, h) << c.what;
            for (size_t j = i + 1; j < at.size(); ++j) {
                // Each rect carries its own gutter, so neighbours stand two gutters apart on at
                // least one axis. With a gutter of 4, a 64 wide sprite at X = 4 needs the next one
                // beside it at X = 76 or beyond.
                const bool apart = at[i].X + c.sizes[i].first + 2 * g <= at[j].X ||
                                   at[j].X + c.sizes[j].first + 2 * g <= at[i].X ||
                                   at[i].Y + c.sizes[i].second + 2 * g <= at[j].Y ||
                                   at[j].Y + c.sizes[j].second + 2 * g <= at[i].Y;
                EXPECT_TRUE(apart) << c.what << ": rects " << i << " and " << j;
            }
        }
    }
}

TEST(AtlasPacker, PicksASmallTextureAndRefusesWhatCannotFit) {
    AtlasPacker packer;
    std::vector<AtlasPacker::Placement> at;
    int w = 0, h = 0;
    // 16 squares of 56 + gutters (64) fill 256x256 exactly.
    ASSERT_TRUE(packer.Pack(std::vector<std::pair<int, int>>(16, {56, 56}), at, w, h));
    // Only the area is compared, so a 128x512 sheet would pass as well as a square one.
    EXPECT_EQ(w * h, 256 * 256);
    EXPECT_FALSE(packer.Pack({{2048, 16}}, at, w, h));  // the gutter pushes it over the limit
    // No two squares of 1100 fit side by side or stacked within 2048, so one sheet can hold just
    // one of the five.
    EXPECT_FALSE(packer.Pack(std::vector<std::pair<int, int>>(5, {1100, 1100}), at, w, h));
}

// Builds a sprite filled edge to edge with one colour: the shape function returns a negative
// distance at every point, which counts as inside.
tools::SpriteArt Solid(const char* name, int w, int h, engine::Color c) {
    tools::SpriteArt s;
    s.Name = name;
    s.Image = tools::RasterImage(w, h);
    s.Image.Paint([](engine::Vector2) { return -1.0f; }, c);
    return s;
}

TEST(AtlasBuilder, WrittenAtlasReadsBackRightWayUp) {
    // A sprite whose bottom row is red and the rest blue: after the engine loads the PNG and
    // the JSON, the rect's first row must be the red one.
    tools::SpriteArt marked = Solid("Marked", 40, 30, engine::Color(0, 0, 1, 1));
    for (int x = 0; x < 40; ++x) marked.Image.Over(x, 0, engine::Color(1, 0, 0, 1), 1.0f);
    // Four different values, so that two sides swapped on the way through the JSON show up in the
    // checks below.
    marked.Border = {4, 5, 6, 7};
    marked.HasPivot = true;
    marked.Pivot = {0.25f, 0.75f};
    // The list copies marked, so its pixels, border and pivot have to be set before this point.
    std::vector<tools::SpriteArt> sprites{Solid("Tall", 20, 200, engine::Color(0, 1, 0, 1)), marked,
                                          Solid("Wide", 300, 10, engine::Color(1, 1, 0, 1))};
    const auto built = tools::AtlasBuilder::Build("sprites/uiart_test", sprites);
    ASSERT_TRUE(built.Ok) << built.Error;

    const char* tmpEnv = std::getenv("BRAWLER_TEST_TMP");
    const std::filesystem::path root = std::filesystem::path(tmpEnv ? tmpEnv : "/tmp") / "uiart_atlas_root";
    std::filesystem::create_directories(root / "sprites");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the engine loads it. Binary mode keeps the PNG bytes from newline translation.
    std::ofstream(root / "sprites/uiart_test.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(built.Png.data()), static_cast<std::streamsize>(built.Png.size()));
    std::ofstream(root / "sprites/uiart_test.json") << built.Json;
    engine::Content::AddRoot(root.string());
    // Without this an atlas cached earlier under the same path could be returned instead of the
    // files just written.
    engine::Assets::ClearCache();

    std::string error;
    auto atlas = engine::Assets::Load<engine::SpriteAtlas>("sprites/uiart_test.json", error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(atlas->texture->width, built.Width);
    auto s = atlas->Find("Marked");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rect.width, 40);
    EXPECT_EQ(s->rect.height, 30);
    EXPECT_EQ(s->border.x, 4);
    EXPECT_EQ(s->border.y, 5);
    EXPECT_EQ(s->border.z, 6);
    EXPECT_EQ(s->border.w, 7);
    EXPECT_FLOAT_EQ(s->pivot.x, 0.25f);
    EXPECT_FLOAT_EQ(s->pivot.y, 0.75f);
    const auto& t = *s->texture;
    // Reads a texel counted from the rect's lower-left corner, four bytes each. For a rect at (4,
    // 4) in a 256 wide texture, px(0, 1) starts at byte (5 * 256 + 4) * 4 = 5136.
    auto px = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(static_cast<int>(s->rect.y) + y) * static_cast<size_t>(t.width) +
                          static_cast<size_t>(static_cast<int>(s->rect.x) + x)) * 4;
        return std::vector<int>{t.pixels[i], t.pixels[i + 1], t.pixels[i + 2], t.pixels[i + 3]};
    };
    // Both ends of row 0 are red and the row above is already blue; an upside-down picture would
    // give blue here, and a rect one row off would fail one of these checks.
    EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(39, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(0, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(px(20, 29), (std::vector<int>{0, 0, 255, 255}));
    auto tall = atlas->Find("Tall");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->rect.height, 200);
    engine::Assets::ClearCache();
}

TEST(AtlasBuilder, RefusesBadSpritesNamingThem) {
    struct Bad {
        const char* what;
        std::vector<tools::SpriteArt> sprites;
        // Text the error must contain: the sprite's name, except in the oversize case, where it is
        // the size limit.
        const char* named;
    };
    tools::SpriteArt wideBorder = Solid("Wide", 20, 20, engine::Color(1, 1, 1, 1));
    // Left and right add up to 12 + 9 = 21, one more than the width of 20.
    wideBorder.Border = {12, 0, 9, 0};
    tools::SpriteArt empty;
    empty.Name = "Empty";
    // Each case breaks one rule. The duplicates differ in size, so the shared name alone must be
    // refused, and a hash is what separates atlas path from sprite name when a sprite is loaded.
    const Bad cases[] = {
        {"duplicate", {Solid("Same", 8, 8, engine::Color(1, 1, 1, 1)), Solid("Same", 4, 4, engine::Color(1, 1, 1, 1))}, "Same"},
        {"border wider than the sprite", {wideBorder}, "Wide"},
        {"empty picture", {empty}, "Empty"},
        {"name with a hash", {Solid("A#B", 8, 8, engine::Color(1, 1, 1, 1))}, "A#B"},
        {"too big", {Solid("Huge", 2100, 10, engine::Color(1, 1, 1, 1))}, "2048"},
    };
    for (const Bad& c : cases) {
        const auto r = tools::AtlasBuilder::Build("sprites/bad", c.sprites);
        EXPECT_FALSE(r.Ok) << c.what;
        EXPECT_NE(r.Error.find(c.named), std::string::npos) << c.what << ": " << r.Error;
        EXPECT_NE(r.Error.find("sprites/bad"), std::string::npos) << c.what << ": " << r.Error;
        // A refused build hands back no partial output that a caller could write to disk.
        EXPECT_TRUE(r.Png.empty() && r.Json.empty()) << c.what;
    }
}

}  // namespace
