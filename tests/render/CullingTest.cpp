// The CPU half of drawing: which renderers a camera keeps, how they are cut into instanced
// batches, the transparent order, shadow casters, and the quality level's draw distance.
#include "engine/render/Render.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Fills a scene with boxes and decals, builds one render queue from a single camera and checks the
// counts, batches and instance records that come out. SetUp puts the camera at the origin with its
// far plane at 1000, so a test changes only the setting it is about. Renderers, decals and quality
// are read from shared lists and settings rather than handed in by the tests, so the quality level
// is reset both before and after each test. The queue is a member that several tests build
// repeatedly, and each Build has to replace the previous result.
class CullingTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Display::ResetForTests();
        QualitySettings::ResetForTests();
        // The level decides draw distance and shadows, so it is fixed after the reset. Level 0
        // would cut the view at 120 and switch shadows off.
        QualitySettings::SetQualityLevel(2, true);
        cube = MeshPrimitives::Cube();
        red = std::make_shared<Material>();
        blue = std::make_shared<Material>();
        glass = std::make_shared<Material>();
        glass->transparent = true;
        GameObject* c = Make("Cam");
        cam = c->AddComponent<Camera>();  // at the origin looking down +Z
        cam->farClipPlane = 1000;
    }
    void TearDown() override {
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }
    // Each box shares the one cube mesh, so boxes with the same material can end up in the same
    // batch.
    MeshRenderer* Box(const Vector3& at, std::shared_ptr<Material> m, int layer = 0) {
        GameObject* go = Make("Box");
        go->transform()->SetPosition(at);
        go->SetLayer(layer);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(cube);
        r->SetMaterial(std::move(m));
        return r;
    }
    // The lists and the current quality are fetched on each call, so anything made, disabled or
    // destroyed since the last Build counts in the next one.
    void Build(const Light* light = nullptr) {
        queue.Build(*cam, MeshRenderer::all(), QualitySettings::current(), light, Decal::all());
    }
    std::shared_ptr<Mesh> cube;
    std::shared_ptr<Material> red, blue, glass;
    Camera* cam = nullptr;
    RenderQueue queue;
};

TEST_F(CullingTest, FrustumKeepsWhatTheCameraCanSee) {
    struct Case {
        Vector3 at;
        bool visible;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 10}, true, "straight ahead"},
        {{0, 0, -10}, false, "behind"},
        {{30, 0, 10}, false, "far to the right"},
        {{6, 0, 10}, true, "near the right edge, inside"},
        {{0, 0, 0.2f}, true, "straddling the near plane"},
        {{0, 0, 1200}, false, "past the far plane"},
        {{0, 12, 10}, false, "above"},
    };
    for (const Case& c : cases) {
        MeshRenderer* r = Box(c.at, red);
        Build();
        EXPECT_EQ(queue.stats.visibleRenderers, c.visible ? 1 : 0) << c.why;
        // Destroyed at once, so the next case starts with no other renderer and its count can only
        // be 0 or 1.
        DestroyImmediate(r->gameObject());
    }
}

TEST_F(CullingTest, SameMeshAndMaterialShareOneInstancedBatch) {
    // Lays out a grid with x from -10 to 9 and z from 20 to 34. Box 47 stands at x = 7 - 10 = -3
    // and z = 20 + 2 = 22, and is red because 47 % 3 is 2. In all there are 200 red and 100 blue
    // boxes.
    for (int i = 0; i < 300; ++i) Box({static_cast<float>(i % 20) - 10, 0, 20.0f + static_cast<float>(i / 20)}, i % 3 ? red : blue);
    Build();
    EXPECT_EQ(queue.stats.visibleRenderers, 300);
    ASSERT_EQ(queue.opaque.size(), 2u);
    uint32_t total = 0;
    for (const DrawBatch& b : queue.opaque) {
        total += b.instanceCount;
        EXPECT_EQ(b.mesh, cube.get());
    }
    EXPECT_EQ(total, 300u);
    EXPECT_EQ(queue.stats.drawCalls, 2);
    EXPECT_EQ(queue.stats.triangles, 300 * 12);
    // The instance records belong to their batch: each one's position is a renderer of its material.
    for (const DrawBatch& b : queue.opaque)
        for (uint32_t k = 0; k < b.instanceCount; ++k) {
            // A batch owns a contiguous run of the shared instance array, starting at
            // firstInstance.
            const InstanceData& d = queue.instances[b.firstInstance + k];
            // Undoes the grid formula from the translation in the matrix, x in element 12 and z in
            // element 14: (22 - 20) * 20 + (-3 + 10) = 47. The positions are whole numbers, so the
            // cast loses nothing.
            int i = static_cast<int>((d.model[14] - 20.0f) * 20 + (d.model[12] + 10));
            EXPECT_EQ(b.material, (i % 3 ? red : blue).get());
        }
}

TEST_F(CullingTest, BatchesSplitAtTheInstanceLimit) {
    int n = static_cast<int>(RenderQueue::kMaxInstancesPerBatch) + 10;
    // Mesh and material are the same throughout, so only the instance limit can split the batch.
    // The 0.01 step keeps the row short: 100 boxes take up 1 unit of depth.
    for (int i = 0; i < n; ++i) Box({0, 0, 10.0f + static_cast<float>(i) * 0.01f}, red);
    Build();
    ASSERT_EQ(queue.opaque.size(), 2u);
    // The first batch is filled to the limit before a second one is opened for the remaining 10.
    EXPECT_EQ(queue.opaque[0].instanceCount, RenderQueue::kMaxInstancesPerBatch);
    EXPECT_EQ(queue.opaque[1].instanceCount, 10u);
}

TEST_F(CullingTest, TransparentSurfacesGoBackToFront) {
    // Created in the order 5, 25, 15, so neither creation order nor its reverse passes for a
    // sorted result.
    Box({0, 0, 5}, glass);
    Box({0, 0, 25}, glass);
    Box({0, 0, 15}, glass);
    Build();
    // Mesh and material are equal, yet each surface gets a batch of its own, unlike the opaque
    // boxes.
    ASSERT_EQ(queue.transparent.size(), 3u);
    float last = 1e9f;
    for (const DrawBatch& b : queue.transparent) {
        float z = queue.instances[b.firstInstance].model[14];
        EXPECT_LT(z, last);
        last = z;
    }
    EXPECT_TRUE(queue.opaque.empty());
}

TEST_F(CullingTest, DrawDistanceAndLayersCull) {
    Box({0, 0, 100}, red);
    Box({0, 0, 10}, red, 5);
    QualitySettings::SetQualityLevel(0, true);  // Low: 120 m
    Build();
    EXPECT_EQ(queue.stats.visibleRenderers, 2);
    // The box at 100 was inside the 120 draw distance and now falls behind the far plane; the one
    // at 10 stays.
    cam->farClipPlane = 50;  // nearer of far plane and draw distance
    Build();
    EXPECT_EQ(queue.stats.visibleRenderers, 1);
    cam->farClipPlane = 1000;
    // Clears bit 5 and leaves the other layers on. With the far plane back at 1000 the box at 100
    // returns, and the near one on layer 5 is the one counted as culled.
    cam->cullingMask = LayerMask(~(1u << 5));
    Build();
    EXPECT_EQ(queue.stats.visibleRenderers, 1);
    EXPECT_EQ(queue.stats.culledRenderers, 1);
}

TEST_F(CullingTest, ShadowCastersComeFromTheLightsViewAndFollowQuality) {
    GameObject* sun = Make("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    Light* light = sun->AddComponent<Light>();
    Box({0, 0, 10}, red);
    MeshRenderer* behind = Box({0, 0, -3}, red);  // out of view, but its shadow may fall into it
    MeshRenderer* noCast = Box({1, 0, 10}, red);
    noCast->castShadows = false;
    Box({0, 0, 11}, glass);  // transparent: no shadow
    Build(light);
    ASSERT_TRUE(queue.shadow.enabled);
    // The two red boxes in front and the glass one. Casting no shadow does not hide a renderer
    // from the camera.
    EXPECT_EQ(queue.stats.visibleRenderers, 3);
    int casters = 0;
    for (const DrawBatch& b : queue.shadowCasters) {
        EXPECT_EQ(b.material, nullptr);
        casters += static_cast<int>(b.instanceCount);
    }
    EXPECT_EQ(casters, 2);  // the visible opaque caster and the one behind
    EXPECT_EQ(queue.shadowCasters.size(), 1u);  // one mesh: one batch whatever the materials
    (void)behind;

    // The shadow volume covers the view out to the shadow distance.
    Vector3 probe = cam->ViewportToWorldPoint({0.5f, 0.5f, QualitySettings::current().shadowDistance * 0.9f});
    // The probe lies on the view's centre line at 90% of the shadow distance, clear of the
    // volume's far edge.
    EXPECT_TRUE(Frustum::FromMatrix(queue.shadow.lightViewProjection).Contains(probe));

    QualitySettings::SetQualityLevel(0, true);  // shadows off
    Build(light);
    EXPECT_FALSE(queue.shadow.enabled);
    EXPECT_TRUE(queue.shadowCasters.empty());
    // Quality goes back to a level with shadows in the next line, so this time the light's own
    // setting is what turns them off.
    light->shadows = LightShadows::None;
    QualitySettings::SetQualityLevel(2, true);
    Build(light);
    EXPECT_FALSE(queue.shadow.enabled);
}

TEST_F(CullingTest, DisabledRenderersAndMissingMeshesAreNotDrawn) {
    MeshRenderer* a = Box({0, 0, 10}, red);
    MeshRenderer* b = Box({0, 0, 12}, red);
    b->SetEnabled(false);
    // A renderer that was never given a mesh must not add to the visible count.
    Make("Empty")->AddComponent<MeshRenderer>();
    Build();
    EXPECT_EQ(queue.stats.visibleRenderers, 1);
    // The other way to hide a renderer: b had its component disabled, while here the whole object
    // is inactive.
    a->gameObject()->SetActive(false);
    Build();
    EXPECT_EQ(queue.stats.visibleRenderers, 0);
}

TEST_F(CullingTest, DecalsFadeAndAreCapped) {
    // The cap is static and outlives this test, so the old value is kept to be put back on the
    // last line.
    int old = Decal::maxDecals;
    Decal::maxDecals = 3;
    for (int i = 0; i < 5; ++i) {
        GameObject* go = Make("Hole");
        go->transform()->SetPosition({0, 0, 5.0f + static_cast<float>(i)});
        Decal* d = go->AddComponent<Decal>();
        // A decal stays whole for 0.5 s, fades over the next 0.5 s and is gone at 1 s.
        d->lifetime = 0.5f;
        d->fadeDuration = 0.5f;
    }
    Build();
    EXPECT_EQ(queue.stats.decals, 3);
    ASSERT_EQ(queue.decals.size(), 1u);
    // The newest three: z 7, 8, 9.
    EXPECT_FLOAT_EQ(queue.instances[queue.decals[0].firstInstance].model[14], 7.0f);
    Step(45);  // 0.75 s: half faded
    Build();
    // (0.75 - 0.5) / 0.5 leaves half of the alpha. One frame of fading is about 0.033, so the
    // tolerance allows for a frame either way.
    EXPECT_NEAR(queue.instances[queue.decals[0].firstInstance].tint[3], 0.5f, 0.05f);
    // 85 frames in total are about 1.42 s, past the 1 s at which the decals end.
    Step(40);
    Build();
    EXPECT_EQ(queue.stats.decals, 0);
    Decal::maxDecals = old;
}

}  // namespace
