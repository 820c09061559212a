// What the canvases draw: filled images, canvas group alpha, draw order and batching, text
// layout, sprite atlases.
#include <cmath>

#include "UIFixture.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

using GraphicsTest = test::UIFixture;

// Walks the scene as it stands now, so tests change a component and call this again. It takes no
// canvas, so vertex and batch counts cover whatever canvases the test has made so far.
UIDrawList Build() {
    UIDrawList list;
    UIRenderer::BuildDrawList(list);
    return list;
}

// Total area (px^2) of the list's triangles, and their bounds.
float Area(const UIDrawList& l, Rect* bounds = nullptr) {
    // The bounds start inverted, so the first vertex replaces all four limits. A list with no
    // triangles returns area 0 and leaves the bounds inverted, so check the area or count before
    // using them.
    float a = 0, x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
        const Vector3 &p = l.vertices[l.indices[i]].position, &q = l.vertices[l.indices[i + 1]].position,
                      &r = l.vertices[l.indices[i + 2]].position;
        // Half the absolute cross product, so winding does not matter. Overlapping triangles are
        // counted twice: a correct total therefore also shows that no part is drawn over another.
        // A 200x200 quad gives 20000 + 20000 = 40000.
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
        for (const Vector3* v : {&p, &q, &r}) x0 = std::min(x0, v->x), y0 = std::min(y0, v->y), x1 = std::max(x1, v->x), y1 = std::max(y1, v->y);
    }
    if (bounds) *bounds = Rect::MinMaxRect(x0, y0, x1, y1);
    return a;
}

// Alpha is the top byte of the packed colour: 204 there gives 204 / 255 = 0.8.
float Alpha(uint32_t packed) { return static_cast<float>(packed >> 24) / 255.0f; }

TEST_F(GraphicsTest, FillAmountIsClampedToZeroToOne) {
    Canvas* canvas = MakeCanvas();
    Image* bar = MakeImage("HealthBar", canvas->gameObject(), {0, 0}, {400, 40});
    // Infinities clamp to the nearer end like any finite value. NaN has no nearer end, so it is
    // tested apart from these rows.
    const std::pair<float, float> rows[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                                            {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    for (auto [in, out] : rows) {
        bar->SetFillAmount(in);
        EXPECT_FLOAT_EQ(bar->fillAmount(), out) << in;
    }
    // Sets a known amount first, so the check after the NaN can tell "kept the old value" from
    // "reset to 0 or 1".
    bar->SetFillAmount(0.4f);
    bar->SetFillAmount(NAN);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.4f);
    EXPECT_TRUE(log.HasDiagnosticContaining("Canvas/HealthBar"));

    // Scene data that stores an out-of-range amount is brought into range when it wakes.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "C", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
        "children": [{"name": "Bar", "components": [{"type": "RectTransform"},
                      {"type": "Image", "fields": {"type": "Filled", "fillAmount": 2.5}}]}]}]})"));
    EXPECT_FLOAT_EQ(scene->FindByPath("C/Bar")->GetComponent<Image>()->fillAmount(), 1.0f);
    EXPECT_TRUE(log.HasDiagnosticContaining("C/Bar"));
}

TEST_F(GraphicsTest, FilledImagesCoverTheirShareOfTheRectangle) {
    struct Row {
        Image::FillMethod method;
        // The side the fill starts from, numbered per method. Horizontal: 0 left, 1 right.
        // Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
        int origin;
        bool clockwise;
        float amount;
        // The span is the screen centre (960, 540) plus and minus 100. Screen y grows upwards, so
        // 540..640 is the upper half.
        Rect expectBounds;  // px on a 1920x1080 screen; the image spans 860..1060 x 440..640
    };
    // Radial amounts here are multiples of 1/8 on a square image, because only there does a wedge
    // cut by angle cover the same share of the area. At 0.0625 (22.5 degrees) it would cover about
    // 2071 px^2, not 2500, and the area check below would fail.
    const Row rows[] = {
        {Image::FillMethod::Horizontal, 0, true, 0.25f, Rect::MinMaxRect(860, 440, 910, 640)},
        {Image::FillMethod::Horizontal, 1, true, 0.25f, Rect::MinMaxRect(1010, 440, 1060, 640)},
        {Image::FillMethod::Vertical, 0, true, 0.5f, Rect::MinMaxRect(860, 440, 1060, 540)},
        {Image::FillMethod::Vertical, 1, true, 0.1f, Rect::MinMaxRect(860, 620, 1060, 640)},
        // Radial from the top, clockwise: a quarter is the upper-right quadrant.
        {Image::FillMethod::Radial360, 2, true, 0.25f, Rect::MinMaxRect(960, 540, 1060, 640)},
        {Image::FillMethod::Radial360, 2, false, 0.25f, Rect::MinMaxRect(860, 540, 960, 640)},
        {Image::FillMethod::Radial360, 0, true, 0.5f, Rect::MinMaxRect(860, 440, 960, 640)},
        {Image::FillMethod::Radial360, 1, true, 0.125f, Rect::MinMaxRect(960, 440, 1060, 540)},
        {Image::FillMethod::Radial360, 3, true, 0.875f, Rect::MinMaxRect(860, 440, 1060, 640)},
    };
    Canvas* canvas = MakeCanvas();
    Image* img = MakeImage("Timer", canvas->gameObject(), {0, 0}, {200, 200});
    img->type = Image::Type::Filled;
    for (const Row& r : rows) {
        // One image serves all the rows, so each row has to set every fill field or it would
        // inherit the previous row's.
        img->fillMethod = r.method, img->fillOrigin = r.origin, img->fillClockwise = r.clockwise;
        img->SetFillAmount(r.amount);
        Rect b;
        const float area = Area(Build(), &b);
        const std::string what = "method " + std::to_string(static_cast<int>(r.method)) + " origin " +
                                 std::to_string(r.origin) + " amount " + std::to_string(r.amount);
        // Area and bounds are both needed. Area alone cannot tell which corner is filled, and
        // bounds alone cannot tell 0.875 from a full image: the last row spans the whole square
        // but covers only 35000 of 40000 px^2.
        EXPECT_NEAR(area, 200.0f * 200.0f * r.amount, 1.0f) << what;
        EXPECT_NEAR(b.xMin(), r.expectBounds.xMin(), 0.01f) << what;
        EXPECT_NEAR(b.yMin(), r.expectBounds.yMin(), 0.01f) << what;
        EXPECT_NEAR(b.xMax(), r.expectBounds.xMax(), 0.01f) << what;
        EXPECT_NEAR(b.yMax(), r.expectBounds.yMax(), 0.01f) << what;
    }
    // An empty fill must emit no triangles at all, not ones of zero area.
    img->SetFillAmount(0);
    EXPECT_EQ(Build().triangleCount(), 0u);
}

TEST_F(GraphicsTest, CanvasGroupAlphaMultipliesDownTheHierarchy) {
    Canvas* canvas = MakeCanvas();
    // Page and panel both stretch over their parent with no margin. They exist to carry the two
    // nested groups above the icon.
    GameObject* page = MakeRect("Page", canvas->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
    GameObject* panel = MakeRect("Panel", page, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
    Image* img = MakeImage("Icon", panel, {0, 0}, {10, 10});
    // An alpha below 1 on the image itself shows that the groups multiply it and do not replace
    // it: 0.5 * 0.5 * 0.8 = 0.2.
    img->color = Color(1, 1, 1, 0.8f);
    auto* outer = page->AddComponent<CanvasGroup>();
    auto* inner = panel->AddComponent<CanvasGroup>();
    struct Row {
        float outerAlpha, innerAlpha;
        // Set on the inner group, it drops the outer one from the product: 0.5 * 0.8 = 0.4 where
        // the same alphas otherwise give 0.2.
        bool ignoreParents;
        // Image alpha times the group alphas that apply. A negative value marks a row that must
        // produce no vertices.
        float expected;  // vertex alpha
    };
    const Row rows[] = {
        {1.0f, 1.0f, false, 0.8f}, {0.5f, 1.0f, false, 0.4f}, {0.5f, 0.5f, false, 0.2f},
        {0.5f, 0.5f, true, 0.4f},  {2.0f, 0.5f, false, 0.4f},  // out of range counts as 1
        {0.0f, 1.0f, false, -1.0f},                              // invisible: not drawn at all
    };
    for (const Row& r : rows) {
        outer->alpha = r.outerAlpha, inner->alpha = r.innerAlpha, inner->ignoreParentGroups = r.ignoreParents;
        UIDrawList l = Build();
        if (r.expected < 0) {
            EXPECT_TRUE(l.vertices.empty());
            continue;
        }
        ASSERT_FALSE(l.vertices.empty());
        // Vertex alpha is stored in 8 bits, so the tolerance is one step of 1/255.
        for (auto& v : l.vertices) EXPECT_NEAR(Alpha(v.color), r.expected, 1.0f / 255.0f) << r.outerAlpha << " " << r.innerAlpha;
        // Resolve gives the product of the groups without the image's own alpha, hence the
        // division: 0.2 / 0.8 = 0.25 for two groups at 0.5.
        EXPECT_NEAR(CanvasGroup::Resolve(img->gameObject()).alpha, r.expected / 0.8f, 1e-5f);
    }
}

TEST_F(GraphicsTest, DrawOrderFollowsCanvasOrderAndHierarchyAndBatchesShareTextures) {
    // The canvas with the higher order is created first, so creation order cannot produce the
    // expected result by accident.
    Canvas* top = MakeCanvas("Top", 2);
    Canvas* bottom = MakeCanvas("Bottom", 1);
    MakeImage("B1", bottom->gameObject(), {0, 0}, {10, 10})->color = Color(1, 0, 0, 1);
    MakeImage("B2", bottom->gameObject(), {0, 0}, {10, 10})->color = Color(0, 1, 0, 1);
    MakeImage("T1", top->gameObject(), {0, 0}, {10, 10})->color = Color(0, 0, 1, 1);
    UIDrawList l = Build();
    // Four vertices per plain image, so 0, 4 and 8 are the first vertices of B1, B2 and T1.
    ASSERT_EQ(l.vertices.size(), 12u);
    EXPECT_EQ(l.vertices[0].color, UIDrawList::PackColor(Color(1, 0, 0, 1)));
    EXPECT_EQ(l.vertices[4].color, UIDrawList::PackColor(Color(0, 1, 0, 1)));
    EXPECT_EQ(l.vertices[8].color, UIDrawList::PackColor(Color(0, 0, 1, 1)));
    EXPECT_EQ(l.batches.size(), 1u);  // three plain images, one texture, one projection: one draw
    top->SetEnabled(false);
    // T1's four vertices go; the two images on the other canvas stay.
    EXPECT_EQ(Build().vertices.size(), 8u);
    // Labels between plain images share the batch: plain rectangles draw from the glyph atlas.
    auto* label = MakeRect("Label", bottom->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                      ->gameObject()->AddComponent<Text>();
    label->text = "OK";
    // Added after the label, so the draw order is image, text, image. If plain rectangles used a
    // texture of their own, this would split into three batches.
    MakeImage("B3", bottom->gameObject(), {0, 0}, {10, 10});
    EXPECT_EQ(Build().batches.size(), 1u);
}

TEST_F(GraphicsTest, TextWrapsAlignsAndLandsOnWholePixels) {
    Canvas* canvas = MakeCanvas();
    SetScreen(1280, 720);  // scale 2/3: a 30-unit font rasterises at 20 px
    RectTransform* rt = MakeRect("Label", canvas->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    auto* text = rt->gameObject()->AddComponent<Text>();
    ASSERT_NE(text->resolvedFont(), nullptr) << "DejaVu Sans from fonts-dejavu-core";
    text->fontSize = 30;
    text->text = "Pick up weapon";
    // 600x300 units at scale 2/3 is 400x200 px around the centre (640, 360), so 440..840 by
    // 260..460.
    const Rect screen = rt->GetScreenRect();

    for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
        text->alignment = a;
        Rect b;
        UIDrawList l = Build();
        ASSERT_GT(Area(l, &b), 0.0f);
        EXPECT_EQ(l.batches.size(), 1u);
        EXPECT_EQ(l.batches[0].texture, text->resolvedFont()->atlas());
        // A glyph quad on a fractional pixel would be sampled between texels and look blurred, so
        // every corner must be whole under each alignment.
        for (auto& v : l.vertices) {
            EXPECT_FLOAT_EQ(v.position.x, std::round(v.position.x));
            EXPECT_FLOAT_EQ(v.position.y, std::round(v.position.y));
        }
        EXPECT_GE(b.xMin(), screen.xMin() - 1);
        EXPECT_LE(b.xMax(), screen.xMax() + 1);
        // The vertical allowance is wider than the horizontal one because a line keeps room for
        // ascenders and descenders that these glyphs may not fill.
        if (a == TextAnchor::UpperLeft) {
            EXPECT_LT(b.xMin() - screen.xMin(), 5.0f);
            EXPECT_LT(screen.yMax() - b.yMax(), 12.0f);
        } else if (a == TextAnchor::LowerRight) {
            EXPECT_LT(screen.xMax() - b.xMax(), 5.0f);
            EXPECT_LT(b.yMin() - screen.yMin(), 12.0f);
        } else {
            EXPECT_NEAR(b.center().x, screen.center().x, 3.0f);
        }
    }

    // 14 glyph quads minus the two spaces.
    text->alignment = TextAnchor::UpperLeft;
    // 12 visible glyphs at four vertices each make 48; spaces advance the pen but emit no quad.
    EXPECT_EQ(Build().vertices.size(), 12u * 4u);
    // Narrow: each word on its own line.
    rt->sizeDelta = {150, 300};
    // Layout works in pixels, not canvas units: 30 units * 2/3 = 20 px for the font and 150 * 2/3
    // = 100 px for the width.
    auto lines = text->Layout(20, 100.0f);
    ASSERT_EQ(lines.size(), 2u);
    // Words fill a line while they fit, and the space at the break belongs to neither line.
    EXPECT_EQ(lines[0].chars, U"Pick up");
    EXPECT_EQ(lines[1].chars, U"weapon");
    for (auto& line : lines) EXPECT_LE(line.width, 100.0f);
    // A word wider than the line is broken between characters, never lost.
    text->text = "weapon";
    auto pieces = text->Layout(20, 30.0f);
    ASSERT_GT(pieces.size(), 1u);
    // Joining the pieces catches a character dropped, repeated or inserted at a break.
    std::u32string joined;
    for (auto& p : pieces) {
        EXPECT_LE(p.width, 30.0f);
        joined += p.chars;
    }
    EXPECT_EQ(joined, U"weapon");
    text->text = "a\nb";
    // A width of 0 turns wrapping off, so only the newline splits the text.
    EXPECT_EQ(text->Layout(20, 0.0f).size(), 2u);
    // 0xC3 opens a two-byte UTF-8 sequence; the last one has no second byte and must become
    // U+FFFD. When editing the literal, note that a hex escape swallows any hex digits after it:
    // "t" ends \xA9, but a letter from a to f would not.
    text->text = "\xC3\xA9t\xC3";  // "ét" then a cut-off sequence
    auto bad = text->Layout(20, 0.0f);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].chars, U"\u00e9t\ufffd");
}

TEST_F(GraphicsTest, SpriteAtlasReadsRectsAndBordersAndRefusesBadOnes) {
    std::string error;
    auto atlas = SpriteAtlas::Parse(R"({"texture": "builtin/white",
        "sprites": {"Dot": {"rect": [0, 0, 1, 1], "border": [0, 0, 0, 0], "pivot": [0.5, 0.5]}}})", "ui/test.json", error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_TRUE(atlas->Find("Dot"));
    const float tw = static_cast<float>(atlas->texture->width), th = static_cast<float>(atlas->texture->height);
    // UVs are the pixel rectangle divided by the texture size, so a one-pixel sprite is 1/width by
    // 1/height.
    EXPECT_EQ(atlas->Find("Dot")->uvRect(), Rect(0, 0, 1 / tw, 1 / th));
    EXPECT_FALSE(atlas->Find("Missing"));
    // In order: a rectangle larger than its texture, one with three numbers, borders too large for
    // a 1x1 sprite, an unknown texture, an unknown key and text that is not JSON.
    const char* bad[] = {
        R"({"texture": "builtin/white", "sprites": {"A": {"rect": [0, 0, 99, 1]}}})",
        R"({"texture": "builtin/white", "sprites": {"A": {"rect": [0, 0, 1]}}})",
        R"({"texture": "builtin/white", "sprites": {"A": {"rect": [0, 0, 1, 1], "border": [1, 0, 1, 0]}}})",
        R"({"texture": "builtin/nothing", "sprites": {}})",
        R"({"texture": "builtin/white", "sprites": {}, "extra": 1})",
        R"(not json)",
    };
    for (const char* text : bad) {
        // Cleared each time so that the previous entry's message cannot satisfy the check for the
        // file name.
        error.clear();
        EXPECT_FALSE(SpriteAtlas::Parse(text, "ui/bad.json", error)) << text;
        EXPECT_NE(error.find("ui/bad.json"), std::string::npos) << error;
    }
}

TEST_F(GraphicsTest, SlicedImageKeepsItsBordersUnstretched) {
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 64;
    // Four bytes per pixel, all 255: opaque white. The buffer has to match width * height * 4.
    tex->pixels.assign(64 * 64 * 4, 255);
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = tex;
    sprite->rect = Rect(0, 0, 64, 64);
    sprite->border = Vector4(16, 16, 16, 16);
    Canvas* canvas = MakeCanvas();
    Image* img = MakeImage("Panel", canvas->gameObject(), {0, 0}, {400, 100});
    img->type = Image::Type::Sliced;
    img->SetSprite(sprite);
    UIDrawList l = Build();
    // Borders cut the image into a 3x3 grid, and each cell has its own four vertices.
    ASSERT_EQ(l.vertices.size(), 9u * 4u);
    // The lower-left cell is 16x16 px and maps onto the sprite's 16x16 corner.
    const UIVertex* c = &l.vertices[0];
    // Vertices 0 and 2 are opposite corners of a cell. Only the inner cells stretch: the middle
    // column takes 400 - 32 = 368 px.
    EXPECT_FLOAT_EQ(c[2].position.x - c[0].position.x, 16.0f);
    EXPECT_FLOAT_EQ(c[2].position.y - c[0].position.y, 16.0f);
    // 16 of the texture's 64 pixels.
    EXPECT_FLOAT_EQ(c[2].uv.x, 0.25f);
    // Leaves out the middle cell only, so eight cells remain.
    img->fillCenter = false;
    EXPECT_EQ(Build().vertices.size(), 8u * 4u);
}

}  // namespace
