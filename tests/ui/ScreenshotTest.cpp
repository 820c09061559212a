// The test canvas drawn by the GL batch renderer into an offscreen image: buttons with labels,
// a slider, filled images and text, checked at known pixels and written as a PNG to look at.
#include <cstdlib>
#include <filesystem>

#include "UIFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/backend/GLUIRenderer.h"

using namespace engine;

namespace {

// Adds a real GL backend to the UI fixture. The context has to exist before the backend is
// created, and teardown runs the other way: detach the backend, destroy it while the context is
// still alive, then shut the renderer down.
class ScreenshotTest : public test::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        std::string error;
        // A skip leaves SetUp at once and the test body does not run, but GoogleTest still calls
        // TearDown. Teardown must therefore cope with a null gl and a renderer that did not start.
        if (!Renderer::StartOffscreen(1280, 720, error)) GTEST_SKIP() << "no offscreen GPU context: " << error;
        gl = std::make_unique<GLUIRenderer>();
        ASSERT_TRUE(gl->ok());
        // Passes a plain pointer while gl keeps ownership, so the backend must be detached before
        // gl is reset.
        UIRenderer::Get().SetBackend(gl.get());
    }
    void TearDown() override {
        UIRenderer::Get().SetBackend(nullptr);
        gl.reset();
        Renderer::Shutdown();
        UIFixture::TearDown();
    }
    Color Pixel(const std::vector<uint8_t>& rgba, int w, int h, int x, int yFromBottom) {
        // Rows are stored top first while UI coordinates count from the bottom, so y is flipped: y
        // 0 in a 720-row image reads row 719. Nothing is range-checked; callers must keep x and y
        // inside the image.
        const size_t i = (static_cast<size_t>(h - 1 - yFromBottom) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    // The text goes on a child stretched over the parent, so alignment works against the parent's
    // whole box and the label draws above the parent's own image.
    Text* Label(GameObject* parent, const std::string& s, int size, TextAnchor a, Color c = Color::white()) {
        auto* rt = MakeRect(parent->name() + " label", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->text = s, t->fontSize = size, t->alignment = a, t->color = c;
        return t;
    }
    std::unique_ptr<GLUIRenderer> gl;
};

TEST_F(ScreenshotTest, TestCanvasReadsWell) {
    SetScreen(1280, 720);
    Make("Camera")->AddComponent<Camera>();  // the scene pass under the interface
    Canvas* canvas = MakeCanvas();
    GameObject* root = canvas->gameObject();
    // First child of the canvas, so everything else draws over it. It is opaque, which lets the
    // blended colours checked later be worked out from its colour alone.
    auto* bg = MakeRect("Background", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>();
    bg->color = Color(0.10f, 0.12f, 0.16f, 1);

    Label(MakeRect("Title", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 120})->gameObject(), "Big City Brawler - UI test", 72,
          TextAnchor::MiddleCenter);

    // Returns the image so that the checks below can sample its rectangle and compare with its
    // colour.
    auto button = [&](const std::string& name, Vector2 pos, Color c, const std::string& label) {
        Image* img = MakeImage(name, root, pos, {420, 130});
        img->color = c;
        img->gameObject()->AddComponent<Button>();
        Label(img->gameObject(), label, 48, TextAnchor::MiddleCenter);
        return img;
    };
    Image* play = button("Play", {-300, 160}, Color(0.15f, 0.55f, 0.95f, 1), "PLAY");
    Image* shop = button("Shop", {300, 160}, Color(0.90f, 0.35f, 0.20f, 1), "SHOP");
    shop->GetComponent<Button>()->interactable = false;

    // Slider: a dark track, a green fill at 60 %, a white handle.
    RectTransform* sliderRt = MakeRect("Volume", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {900, 40});
    sliderRt->gameObject()->AddComponent<Image>()->color = Color(0.25f, 0.25f, 0.28f, 1);
    GameObject* area = MakeRect("Track", sliderRt->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
    RectTransform* fill = MakeRect("Fill", area, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->gameObject()->AddComponent<Image>()->color = Color(0.30f, 0.85f, 0.35f, 1);
    // Anchored to the track's full height, so the 30 is added to the track's 40 units and the
    // handle is 70 high.
    RectTransform* handle = MakeRect("Handle", area, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {50, 30});
    handle->gameObject()->AddComponent<Image>();
    auto* slider = sliderRt->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill, slider->handleRect = handle;
    // Set after both rectangles are assigned, so the value has a fill and a handle to place.
    slider->SetValue(0.6f);
    Label(MakeRect("VolumeText", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {-470, -60}, {400, 60})->gameObject(),
          "Sound Volume", 40, TextAnchor::MiddleRight);

    // A health bar at 70 % and a radial timer at 0.35 from the top, clockwise.
    Image* barBack = MakeImage("HealthBack", root, {-400, -250}, {600, 50});
    barBack->color = Color(0, 0, 0, 0.6f);
    Image* bar = MakeImage("HealthBar", root, {-400, -250}, {600, 50});
    // No fill method is given, so the default applies; the samples at 0.6 and 0.8 of the width
    // rely on it growing from the left.
    bar->type = Image::Type::Filled;
    bar->color = Color(0.9f, 0.15f, 0.15f, 1);
    bar->SetFillAmount(0.7f);
    Image* timer = MakeImage("Timer", root, {500, -250}, {220, 220});
    timer->type = Image::Type::Filled, timer->fillMethod = Image::FillMethod::Radial360, timer->fillOrigin = 2;
    timer->color = Color(1.0f, 0.8f, 0.1f, 1);
    timer->SetFillAmount(0.35f);
    Label(MakeRect("Countdown", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -250}, {400, 100})->gameObject(),
          "02:45", 64, TextAnchor::MiddleCenter, Color(1, 1, 1, 0.85f));
    // A half-faded hint inside a canvas group.
    RectTransform* hint = MakeRect("Hint", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {0, 60});
    hint->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Label(hint->gameObject(), "Pick up weapon / Drive the vehicle", 36, TextAnchor::MiddleCenter);

    Step();  // the controls apply their tints
    // The scene is drawn first, the interface over it, and the pixels are read last, once both are
    // in the image.
    Renderer::RenderFrame();
    UIRenderer::Get().Render();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Screenshot::ReadPixels(rgba, w, h));
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    const char* dir = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path out = std::filesystem::path(dir ? dir : "/tmp") / "ui_test_canvas.png";
    std::filesystem::create_directories(out.parent_path());
    // Written before the colour checks, so there is a picture to look at even when one of them
    // fails.
    EXPECT_TRUE(Screenshot::WritePng(out.string(), rgba, w, h)) << out;

    // Compares red, green and blue to within 0.03, about 7 steps of 255, and ignores alpha.
    auto near = [](Color a, Color b) { return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f; };
    // Samples at a fraction of the element's rectangle, measured from its lower-left corner. The
    // fractions are chosen to miss labels: (0.05, 0.1) on the play button is pixel (314, 432),
    // well away from the centred text.
    auto at = [&](const RectTransform* rt, float fx, float fy) {
        Rect r = rt->GetScreenRect();
        return Pixel(rgba, w, h, static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    };
    EXPECT_TRUE(near(at(play->rectTransform(), 0.05f, 0.1f), play->color)) << "play button body";
    // Disabled tint: 0.784 of the colour at half alpha over the background.
    const Color d = shop->color * Color(0.784f, 0.784f, 0.784f, 1);
    // For red: 0.90 * 0.784 = 0.706, blended over the background's 0.10 at 0.502, gives about
    // 0.40.
    const Color shopExpected = Color::Lerp(bg->color, d, 0.502f);
    EXPECT_TRUE(near(at(shop->rectTransform(), 0.05f, 0.1f), shopExpected)) << "disabled shop button";
    // The handle is centred at 0.6 and is 50 of 900 units wide, so it covers about 0.57..0.63;
    // samples at 0.3 and 0.9 stay clear of it.
    EXPECT_TRUE(near(at(sliderRt, 0.3f, 0.2f), Color(0.30f, 0.85f, 0.35f, 1))) << "slider fill below the value";
    EXPECT_TRUE(near(at(sliderRt, 0.9f, 0.2f), Color(0.25f, 0.25f, 0.28f, 1))) << "track above the value";
    EXPECT_TRUE(near(at(bar->rectTransform(), 0.6f, 0.5f), bar->color)) << "health bar inside its fill";
    // Past 0.7 of the width the bar draws nothing, and the dark backing behind it shows.
    EXPECT_FALSE(near(at(bar->rectTransform(), 0.8f, 0.5f), bar->color)) << "health bar past its fill";
    // This point lies 45 degrees clockwise from the top, 0.125 of a turn and so inside the 0.35
    // fill. The next sample is at 0.875 of a turn, outside it.
    EXPECT_TRUE(near(at(timer->rectTransform(), 0.75f, 0.75f), timer->color)) << "timer's first quarter";
    EXPECT_TRUE(near(at(timer->rectTransform(), 0.25f, 0.75f), bg->color)) << "timer not yet at the last quarter";
    // Text: somewhere in the label's box is bright white glyph coverage.
    bool glyph = false;
    Rect title = scene->Find("Title")->GetComponent<RectTransform>()->GetScreenRect();
    // Scans the whole box because glyph positions depend on the font. The background's red is only
    // 0.10, so a value above 0.95 has to come from the white text.
    for (int y = static_cast<int>(title.yMin()); y < static_cast<int>(title.yMax()) && !glyph; ++y)
        for (int x = static_cast<int>(title.xMin()); x < static_cast<int>(title.xMax()); ++x)
            if (Pixel(rgba, w, h, x, y).r > 0.95f) glyph = true;
    EXPECT_TRUE(glyph);
}

}  // namespace
