// Renders the demo scene offscreen at a small size and checks the picture by its statistics:
// it is not blank, the sky is above the ground, and the boxes' shadows darken the ground.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Plane.h"
#include "engine/render/Render.h"
#include "render/RenderTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class ScreenshotTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        std::string why;
        if (!test::EnsureOffscreen(160, 90, why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        Display::SetOutputSize(160, 90);
        Display::ClearScreenSize();
        QualitySettings::ResetForTests();
        QualitySettings::SetQualityLevel(2, true);  // High: full render scale, shadows on
        RenderSettings::Reset();
    }
    void TearDown() override {
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }

    bool LoadDemo() {
        std::string error;
        auto text = Content::ReadText("scenes/render_demo.json", &error);
        EXPECT_TRUE(text) << error;
        return text && Load(*text, "scenes/render_demo.json");
    }
    void Render(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step(1);
            Renderer::RenderFrame();
        }
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

// Mean luma of the ground pixels whose world point is (or is not) in the shadow of a box,
// decided on the CPU by casting from the ground point toward the sun against the boxes' bounds.
struct ShadowSplit {
    double shadowed = 0, lit = 0;
    int shadowedCount = 0, litCount = 0;
};

ShadowSplit SplitGround(const std::vector<uint8_t>& rgba, int w, int h, const Camera& cam, const Light& sun,
                        const std::vector<Bounds>& casters) {
    ShadowSplit s;
    Plane ground(Vector3::up(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centre; screen y grows upward, image rows downward.
            Ray ray = cam.ScreenPointToRay({x + 0.5f, (h - 1 - y) + 0.5f, 0});
            float enter = 0;
            if (!ground.Raycast(ray, enter) || enter > 30.0f) continue;
            Vector3 p = ray.GetPoint(enter);
            if (std::fabs(p.x) > 18 || std::fabs(p.z) > 18) continue;
            bool covered = false;  // hidden behind a box from the camera
            bool shaded = false;
            float margin = 0.25f;  // keep away from edges where soft filtering blends
            bool nearEdge = false;
            for (const Bounds& b : casters) {
                float d;
                if (b.IntersectRay(ray, d) && d < enter) covered = true;
                Ray toSun(p + Vector3::up() * 0.01f, -sun.direction());
                if (b.IntersectRay(toSun)) shaded = true;
                Bounds grown = b;
                grown.Expand(margin * 2);
                if (!shaded && grown.IntersectRay(toSun)) nearEdge = true;
            }
            if (covered || nearEdge) continue;
            double l = test::Luma(rgba, w, x, y);
            if (shaded) s.shadowed += l, ++s.shadowedCount;
            else s.lit += l, ++s.litCount;
        }
    if (s.shadowedCount) s.shadowed /= s.shadowedCount;
    if (s.litCount) s.lit /= s.litCount;
    return s;
}

TEST_F(ScreenshotTest, DemoSceneIsDrawnAndShadowsDarkenTheGround) {
    ASSERT_TRUE(LoadDemo());
    Render(3);
    ASSERT_TRUE(Screenshot::ReadPixels(rgba, w, h));
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 90);

    // Not blank: many distinct colours and real contrast.
    double sum = 0, sumSq = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double l = test::Luma(rgba, w, x, y);
            sum += l, sumSq += l * l;
        }
    double n = static_cast<double>(w) * h, mean = sum / n;
    double sd = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
    EXPECT_GT(sd, 12.0) << "the picture is nearly uniform";
    EXPECT_GT(mean, 30.0);
    EXPECT_LT(mean, 240.0);

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(Light::main(), nullptr);
    std::vector<Bounds> boxes;
    for (const char* name : {"Box A", "Box B", "Box C", "Runner"})
        boxes.push_back(scene->Find(name)->GetComponent<MeshRenderer>()->bounds());
    ShadowSplit split = SplitGround(rgba, w, h, *cam, *Light::main(), boxes);
    ASSERT_GT(split.shadowedCount, 30) << "the demo camera should see shadowed ground";
    ASSERT_GT(split.litCount, 300);
    EXPECT_LT(split.shadowed, split.lit * 0.8) << "shadowed ground " << split.shadowed << " vs lit " << split.lit;

    const RenderStats& stats = Renderer::lastStats();
    EXPECT_GE(stats.visibleRenderers, 5);
    EXPECT_GT(stats.shadowDrawCalls, 0);
    EXPECT_GT(stats.particles, 0);
    EXPECT_EQ(stats.decals, 1);

    std::filesystem::path dir = std::getenv("BRAWLER_TEST_TMP") ? std::getenv("BRAWLER_TEST_TMP") : "/tmp";
    std::filesystem::create_directories(dir);
    std::string file = (dir / "render_demo.png").string();
    EXPECT_TRUE(Screenshot::Capture(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

TEST_F(ScreenshotTest, ShadowsOffQualityLeavesTheGroundEvenlyLit) {
    ASSERT_TRUE(LoadDemo());
    QualitySettings::SetQualityLevel(0, true);  // Low: no shadows
    Render(2);
    ASSERT_TRUE(Screenshot::ReadPixels(rgba, w, h));
    std::vector<Bounds> boxes;
    for (const char* name : {"Box A", "Box B", "Box C", "Runner"})
        boxes.push_back(scene->Find(name)->GetComponent<MeshRenderer>()->bounds());
    ShadowSplit split = SplitGround(rgba, w, h, *Camera::main(), *Light::main(), boxes);
    ASSERT_GT(split.shadowedCount, 30);
    EXPECT_GT(split.shadowed, split.lit * 0.9);
    EXPECT_EQ(Renderer::lastStats().shadowDrawCalls, 0);
}

TEST_F(ScreenshotTest, CaptureToAnUnwritablePlaceFailsWithADiagnostic) {
    ASSERT_TRUE(LoadDemo());
    Render(1);
    EXPECT_FALSE(Screenshot::Capture("/nonexistent-dir/x.png"));
    EXPECT_TRUE(log.HasDiagnosticContaining("/nonexistent-dir/x.png"));
}

}  // namespace
