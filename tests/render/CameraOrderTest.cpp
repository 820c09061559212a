// Several cameras in one frame: drawn by depth (lowest first), each over what the ones before it
// left as its clear flags say, and switched on and off between frames (cut-scene cameras).
#include <cmath>
#include <functional>
#include <optional>

#include "engine/render/Render.h"
#include "render/RenderTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class CameraOrderTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        std::string why;
        if (!test::EnsureOffscreen(160, 90, why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        Display::SetOutputSize(160, 90);
        Display::ClearScreenSize();
        QualitySettings::ResetForTests();
        RenderSettings::Reset();
        // A green square in front of the origin on layer 5, which only the overlay camera draws.
        GameObject* square = Make("Square");
        square->SetLayer(5);
        square->transform()->SetPosition({0, 0, 5});
        auto* r = square->AddComponent<MeshRenderer>();
        r->SetMesh(MeshPrimitives::Cube(2.0f));
        auto mat = std::make_shared<Material>();
        mat->lit = false;
        mat->color = Color(0.1f, 0.9f, 0.1f, 1);
        r->SetMaterial(mat);
    }
    void TearDown() override {
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }
    Camera* MakeCamera(const std::string& name, float depth, CameraClearFlags clear, Color background, uint32_t mask) {
        auto* cam = Make(name)->AddComponent<Camera>();
        cam->depth = depth;
        cam->clearFlags = clear;
        cam->backgroundColor = background;
        cam->cullingMask = LayerMask(mask);
        return cam;
    }
    // Colour at the centre of the image and in a corner.
    void Frame(Color& centre, Color& corner) {
        Step();
        Renderer::RenderFrame();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(Screenshot::ReadPixels(rgba, w, h));
        auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            return Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
        };
        centre = at(w / 2, h / 2);
        corner = at(2, 2);
    }
    static bool Near(Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
    }
    const Color blue{0.1f, 0.2f, 0.8f, 1}, red{0.8f, 0.1f, 0.1f, 1}, green{0.1f, 0.9f, 0.1f, 1};
};

TEST_F(CameraOrderTest, CamerasDrawByDepthAndFollowBeingSwitchedOnAndOff) {
    const uint32_t allButOverlay = ~(1u << 5), overlayOnly = 1u << 5;
    // Made in the order that would be wrong if the list order were drawn instead of the depth.
    Camera* overlay = MakeCamera("Overlay", 1, CameraClearFlags::Depth, Color::black(), overlayOnly);
    Camera* world = MakeCamera("World", 0, CameraClearFlags::SolidColor, blue, allButOverlay);
    Color centre, corner;
    struct Row {
        const char* what;
        std::function<void()> change;
        Color centre;
        std::optional<Color> corner;  // none: what a depth-only clear leaves there is not promised
    };
    const Row rows[] = {
        {"the overlay draws its square over the world camera's picture", [] {}, green, blue},
        {"the overlay below the world camera is covered by its clear", [&] { overlay->depth = -1; }, blue, blue},
        {"back on top", [&] { overlay->depth = 2; }, green, blue},
        {"the overlay switched off", [&] { overlay->SetEnabled(false); }, blue, blue},
        {"a cut-scene camera above clears the frame with its own colour",
         [&] { MakeCamera("Cutscene", 5, CameraClearFlags::SolidColor, red, allButOverlay); }, red, red},
        {"the cut-scene camera's object deactivated, the overlay back on",
         [&] {
             scene->Find("Cutscene")->SetActive(false);
             overlay->SetEnabled(true);
         },
         green, blue},
        {"the world camera off: the overlay alone, over a cleared depth only",
         [&] { world->gameObject()->SetActive(false); }, green, std::nullopt},
    };
    for (const Row& row : rows) {
        row.change();
        Frame(centre, corner);
        EXPECT_TRUE(Near(centre, row.centre)) << row.what << ": centre " << centre.r << "," << centre.g << "," << centre.b;
        if (row.corner) {
            EXPECT_TRUE(Near(corner, *row.corner)) << row.what << ": corner " << corner.r << "," << corner.g << "," << corner.b;
        }
    }
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

}  // namespace
