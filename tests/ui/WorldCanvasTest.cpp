// World canvases on screen: drawn inside each camera's pass against its depth, so a bar behind
// a wall is hidden and one in front is seen, through whichever camera is rendering; screen
// canvases stay on top of everything. Checked at projected pixels of an offscreen image.
#include <cstdlib>
#include <filesystem>

#include "UIFixture.h"
#include "engine/render/Render.h"
#include "engine/ui/backend/GLUIRenderer.h"

using namespace engine;

namespace {

class WorldCanvasTest : public test::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        std::string error;
        if (!Renderer::StartOffscreen(640, 360, error)) GTEST_SKIP() << "no offscreen GPU context: " << error;
        SetScreen(640, 360);
        gl = std::make_unique<GLUIRenderer>();
        ASSERT_TRUE(gl->ok());
        UIRenderer::Get().SetBackend(gl.get());
        Renderer::AddCameraPassHook(&UIRenderer::Get());
    }
    void TearDown() override {
        Renderer::RemoveCameraPassHook(&UIRenderer::Get());
        UIRenderer::Get().SetBackend(nullptr);
        gl.reset();
        Renderer::Shutdown();
        UIFixture::TearDown();
    }

    Camera* MakeCamera(const std::string& name, Vector3 at, float yaw) {
        GameObject* go = Make(name);
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles({0, yaw, 0});
        auto* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0.05f, 0.05f, 0.1f, 1);
        return cam;
    }
    // A grey wall 4 m wide and 3 m high, 0.2 m thick, centred at x on the plane z = 0.
    void Wall(float x) {
        GameObject* go = Make("Wall");
        go->transform()->SetPosition({x, 1, 0});
        go->transform()->SetLocalScale({4, 3, 0.2f});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(MeshPrimitives::Cube());
        auto mat = std::make_shared<Material>();
        mat->lit = false;
        mat->color = Color(0.5f, 0.5f, 0.5f, 1);
        r->SetMaterial(mat);
    }
    // A 1 m x 0.25 m health bar: a world canvas of 100 x 25 units at 0.01 m a unit, filled red.
    Canvas* Bar(const std::string& name, Vector3 at) {
        Canvas* c = MakeCanvas(name);
        c->renderMode = RenderMode::WorldSpace;
        auto* rt = c->gameObject()->GetComponent<RectTransform>();
        rt->sizeDelta = {100, 25};
        c->transform()->SetPosition(at);
        c->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
        MakeRect(name + " fill", c->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
            ->gameObject()
            ->AddComponent<Image>()
            ->color = Color(0.95f, 0.1f, 0.1f, 1);
        return c;
    }
    void Frame() {
        Step();
        Renderer::RenderFrame();
        UIRenderer::Get().Render();
        int w = 0, h = 0;
        ASSERT_TRUE(Screenshot::ReadPixels(rgba, w, h));
        ASSERT_EQ(w, 640);
        width = w, height = h;
    }
    Color At(const Camera& cam, Vector3 world) const {
        Vector3 s = cam.WorldToScreenPoint(world);
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    static bool Red(Color c) { return c.r > 0.8f && c.g < 0.25f && c.b < 0.25f; }
    void Save(const char* file) const {
        const char* dir = std::getenv("BRAWLER_TEST_TMP");
        std::filesystem::path out = std::filesystem::path(dir ? dir : "/tmp") / file;
        std::filesystem::create_directories(out.parent_path());
        EXPECT_TRUE(Screenshot::WritePng(out.string(), rgba, width, height)) << out;
    }

    std::unique_ptr<GLUIRenderer> gl;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

TEST_F(WorldCanvasTest, BarsHideBehindWallsForWhicheverCameraRenders) {
    Wall(-2);
    const Vector3 behind(-2, 1, 3), open(2, 1, 3), before(-2, 1, -2);
    Bar("Behind the wall", behind);
    Bar("In the open", open);
    Bar("Before the wall", before);
    Camera* main = MakeCamera("Main Camera", {0, 1, -10}, 0);
    main->gameObject()->SetTag("MainCamera");

    Frame();
    Save("world_canvas_main.png");
    EXPECT_FALSE(Red(At(*main, behind))) << "a bar behind the wall is hidden";
    EXPECT_TRUE(Red(At(*main, open))) << "a bar in the open is seen";
    EXPECT_TRUE(Red(At(*main, before))) << "a bar in front of the wall is seen";

    // A cut-scene camera behind the wall, looking back, takes over: the same bars, seen from
    // there, are hidden and shown the other way round.
    main->SetEnabled(false);
    Camera* cut = MakeCamera("Cutscene Camera", {0, 1, 10}, 180);
    Frame();
    Save("world_canvas_cutscene.png");
    EXPECT_TRUE(Red(At(*cut, behind))) << "now in front of the wall";
    EXPECT_TRUE(Red(At(*cut, open)));
    EXPECT_FALSE(Red(At(*cut, before))) << "now behind the wall";
}

TEST_F(WorldCanvasTest, ScreenCanvasesStayOnTopAndCullingMasksApply) {
    Wall(0);
    const Vector3 open(0, 1, -3);
    Canvas* bar = Bar("Bar", open);
    Camera* main = MakeCamera("Main Camera", {0, 1, -10}, 0);
    // A screen panel over the middle of the screen, nearer than anything in the world.
    Canvas* hud = MakeCanvas("HUD");
    MakeImage("Panel", hud->gameObject(), {0, 0}, {400, 200})->color = Color(0.1f, 0.9f, 0.2f, 1);
    Frame();
    const Color c = At(*main, open);
    EXPECT_TRUE(c.g > 0.8f && c.r < 0.25f) << "the screen panel covers the bar";
    hud->gameObject()->SetActive(false);
    Frame();
    EXPECT_TRUE(Red(At(*main, open)));
    // A camera that does not draw the bar's layer leaves it out.
    bar->gameObject()->SetLayer(5);
    main->cullingMask = LayerMask::Everything();
    main->cullingMask.value &= ~(1u << 5);
    Frame();
    EXPECT_FALSE(Red(At(*main, open)));
}

}  // namespace
