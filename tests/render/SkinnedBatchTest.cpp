// Skinned renderers drawn in instanced batches (one bone palette per camera) and levels of
// detail chosen by distance: which batches the queue makes, where each instance's bones sit in
// the palette, which levels cast shadows, and that the GPU puts every instance in its own pose.
#include <cmath>

#include "engine/render/Render.h"
#include "render/RenderTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// A unit cube in two halves: the lower four corners follow bone 0, the upper four bone 1.
std::shared_ptr<Mesh> TwoBoneCube() {
    auto m = MeshPrimitives::Cube();
    m->name = "two-bone cube";
    m->boneWeights.resize(m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        m->boneWeights[i].boneIndex = {static_cast<uint16_t>(m->vertices[i].y > 0 ? 1 : 0), 0, 0, 0};
        m->boneWeights[i].weight = {1, 0, 0, 0};
    }
    m->bindposes = {Matrix4x4::identity(), Matrix4x4::identity()};
    m->RecalculateBounds();
    return m;
}

class SkinnedBatchTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Display::ResetForTests();
        QualitySettings::ResetForTests();
        QualitySettings::SetQualityLevel(2, true);  // High: shadows out to 60 m
        mesh = TwoBoneCube();
        skin = std::make_shared<Material>();
        GameObject* c = Make("Cam");
        cam = c->AddComponent<Camera>();  // at the origin looking down +Z
        cam->farClipPlane = 500;
        GameObject* s = Make("Sun");
        s->transform()->SetEulerAngles({50, -30, 0});
        sun = s->AddComponent<Light>();
    }
    void TearDown() override {
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }
    // A character-like object: the renderer on the root, two bones below it placed in world space.
    SkinnedMeshRenderer* Character(const Vector3& at, const Vector3& bone0, const Vector3& bone1,
                                   std::shared_ptr<Mesh> m = nullptr) {
        GameObject* root = Make("Character");
        root->transform()->SetPosition(at);
        auto* r = root->AddComponent<SkinnedMeshRenderer>();
        r->SetMesh(m ? m : mesh);
        r->SetMaterial(skin);
        for (const Vector3& p : {bone0, bone1}) {
            GameObject* b = Make("Bone", root->transform());
            b->transform()->SetPosition(p);
            r->bones.emplace_back(b->transform());
        }
        return r;
    }
    void Build() { queue.Build(*cam, MeshRenderer::all(), QualitySettings::current(), sun, Decal::all()); }

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> skin;
    Camera* cam = nullptr;
    Light* sun = nullptr;
    RenderQueue queue;
};

TEST_F(SkinnedBatchTest, OneModelIsOneBatchAndEachInstanceFindsItsOwnBones) {
    const int n = 6;
    for (int i = 0; i < n; ++i) {
        Vector3 at(static_cast<float>(i) - 2.5f, 0, 8);
        Character(at, at, at + Vector3(0, 0.1f * static_cast<float>(i + 1), 0));
    }
    Build();
    ASSERT_EQ(queue.opaque.size(), 1u);
    const DrawBatch& batch = queue.opaque[0];
    EXPECT_TRUE(batch.skinned);
    EXPECT_EQ(batch.instanceCount, static_cast<uint32_t>(n));
    ASSERT_EQ(queue.shadowCasters.size(), 1u);
    EXPECT_EQ(queue.shadowCasters[0].instanceCount, static_cast<uint32_t>(n));
    // Each renderer's bones once, whether it is drawn, casts, or both.
    ASSERT_EQ(queue.bonePalette.size(), static_cast<size_t>(2 * n));
    for (const DrawBatch* b : {&queue.opaque[0], &queue.shadowCasters[0]})
        for (uint32_t k = 0; k < b->instanceCount; ++k) {
            const InstanceData& d = queue.instances[b->firstInstance + k];
            size_t first = static_cast<size_t>(d.bones[0]);
            ASSERT_LT(first + 1, queue.bonePalette.size());
            Vector4 lc = queue.bonePalette[first].GetColumn(3), uc = queue.bonePalette[first + 1].GetColumn(3);
            Vector3 lower(lc.x, lc.y, lc.z), upper(uc.x, uc.y, uc.z);
            // Which character this is follows from its x; its upper bone was raised by 0.1 m per index.
            int i = static_cast<int>(std::lround(lower.x + 2.5f));
            EXPECT_NEAR(upper.y - lower.y, 0.1f * static_cast<float>(i + 1), 1e-5f);
            EXPECT_NEAR(lower.z, 8.0f, 1e-5f);
        }

    // The old way, kept for comparison: one draw per character in each pass.
    queue.batchSkinned = false;
    Build();
    EXPECT_EQ(queue.opaque.size(), static_cast<size_t>(n));
    EXPECT_EQ(queue.shadowCasters.size(), static_cast<size_t>(n));
}

TEST_F(SkinnedBatchTest, DistancePicksTheLevelAndFarLevelsCastNoShadow) {
    auto sphere = MeshPrimitives::Sphere(0.5f, 24);
    sphere->GenerateLods({{10, 0.4f, true}, {30, 0.1f, false}});
    ASSERT_EQ(sphere->lodCount(), 3);
    size_t t0 = sphere->triangleCount(0, 0), t1 = sphere->triangleCount(1, 0), t2 = sphere->triangleCount(2, 0);
    EXPECT_LT(t1, t0 * 6 / 10);
    EXPECT_LT(t2, t1);
    EXPECT_GT(t2, 0u);

    struct Case {
        float z;   // m ahead of the camera
        int lod;
        bool casts;
    };
    const Case cases[] = {{5, 0, true}, {9.9f, 0, true}, {10.1f, 1, true}, {25, 1, true}, {31, 2, false}, {50, 2, false}};
    for (const Case& c : cases) {
        GameObject* go = Make("Ball");
        go->transform()->SetPosition({0, 0, c.z});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(sphere);
        Build();
        ASSERT_EQ(queue.opaque.size(), 1u) << c.z;
        EXPECT_EQ(queue.opaque[0].lod, c.lod) << c.z << " m";
        EXPECT_EQ(queue.stats.triangles, static_cast<int64_t>(sphere->triangleCount(c.lod, 0))) << c.z << " m";
        EXPECT_EQ(queue.shadowCasters.size(), c.casts ? 1u : 0u) << c.z << " m";

        queue.useLods = false;  // full detail and shadows at any distance inside the shadow range
        Build();
        EXPECT_EQ(queue.opaque[0].lod, 0);
        EXPECT_EQ(queue.shadowCasters.size(), 1u);
        queue.useLods = true;
        DestroyImmediate(go);
    }
    // Zoomed in to a third of the view angle, a ball 25 m away looks as big as one at about 8 m.
    GameObject* go = Make("Ball");
    go->transform()->SetPosition({0, 0, 25});
    go->AddComponent<MeshRenderer>()->SetMesh(sphere);
    cam->fieldOfView = 20;
    Build();
    ASSERT_EQ(queue.opaque.size(), 1u);
    EXPECT_EQ(queue.opaque[0].lod, 0);
    cam->fieldOfView = 60;
    Build();
    EXPECT_EQ(queue.opaque[0].lod, 1);
}

TEST_F(SkinnedBatchTest, LevelsThatDoNotSaveAreDroppedAndBrokenLevelsAreRefused) {
    auto cube = MeshPrimitives::Cube();  // 12 triangles with hard edges: nothing to collapse
    cube->GenerateLods({{10, 0.5f, true}});
    EXPECT_TRUE(cube->lods.empty());

    struct Case {
        void (*breakIt)(Mesh&);
        const char* mentions;
    };
    const Case cases[] = {
        {[](Mesh& m) { m.lods[0].submeshes.clear(); }, "submeshes"},
        {[](Mesh& m) { m.lods[1].distance = m.lods[0].distance; }, "distance"},
        {[](Mesh& m) { m.lods[0].submeshes[0][0] = 1u << 20; }, "past the"},
        {[](Mesh& m) { m.lods[1].submeshes[0].pop_back(); }, "multiple of 3"},
    };
    for (const Case& c : cases) {
        auto m = MeshPrimitives::Sphere(0.5f, 24);
        m->GenerateLods({{10, 0.4f, true}, {30, 0.1f, false}});
        ASSERT_EQ(m->lods.size(), 2u);
        std::string error;
        EXPECT_TRUE(m->Validate(error)) << error;
        c.breakIt(*m);
        EXPECT_FALSE(m->Validate(error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(SkinnedBatchTest, TheGpuDrawsEveryInstanceInItsOwnPose) {
    std::string why;
    if (!test::EnsureOffscreen(160, 90, why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    Display::SetOutputSize(160, 90);
    Display::ClearScreenSize();
    sun->gameObject()->SetActive(false);
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();
    skin->lit = false;
    skin->color = Color(1, 0, 0, 1);
    // Both objects stand at the origin: only their bones place them left and right. An instance
    // reading another's bones would draw on top of it and leave one side empty.
    Character({0, 0, 0}, {-2, 0, 8}, {-2, 0, 8});
    Character({0, 0, 0}, {2, 0, 8}, {2, 0, 8});
    Step(1);
    Renderer::RenderFrame();
    EXPECT_EQ(Renderer::lastStats().drawCalls, 1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::device()->ReadOutput(rgba, w, h));
    auto redAt = [&](const Vector3& world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    };
    EXPECT_TRUE(redAt({-2, 0, 8}));
    EXPECT_TRUE(redAt({2, 0, 8}));
    EXPECT_FALSE(redAt({0, 0, 8}));
}

}  // namespace
