// The shipped city from its street camera with 200 generated citizens in view, at the Medium
// quality level: the camera and shadow passes together stay under 300 draw calls, each
// citizen model is a handful of batches whatever the crowd size, and near citizens are drawn
// at full detail with their shadow while far ones are neither.
#include <cmath>
#include <map>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/Prefab.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class CrowdDrawCalls : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        QualitySettings::ResetForTests();
        QualitySettings::SetQualityLevel(1, true);  // Medium
        Input::LoadMap();
        ASSERT_TRUE(SceneManager::LoadSceneNow("scenes/city.json"));
        cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        std::string error;
        for (int k = 0; k < 3; ++k) {
            citizens[k] = Assets::Load<Prefab>("characters/citizen" + std::to_string(k) + ".json", error);
            ASSERT_TRUE(citizens[k]) << error;
        }
    }
    void TearDown() override {
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }
    // Ten abreast from 4 m to about 60 m ahead of the camera, inside its view.
    void PlaceCrowd(int count) {
        Vector3 eye = cam->transform()->position();
        Quaternion heading = Quaternion::Euler(0, cam->transform()->eulerAngles().y, 0);
        Vector3 forward = heading * Vector3::forward(), right = heading * Vector3::right();
        for (int i = 0; i < count; ++i) {
            float ahead = 4.0f + 2.8f * static_cast<float>(i / 10);
            float across = (static_cast<float>(i % 10) - 4.5f) / 4.5f * 0.45f * ahead;
            Vector3 at = Vector3(eye.x, 0, eye.z) + forward * ahead + right * across;
            crowd.push_back(Instantiate(citizens[i % 3]->root(), at, Quaternion::identity()));
        }
    }
    RenderStats Build(bool newWay) {
        RenderQueue q;
        q.batchSkinned = q.useLods = newWay;
        q.Build(*cam, MeshRenderer::all(), QualitySettings::current(), Light::main(), Decal::all());
        last = q;
        return q.stats;
    }
    Camera* cam = nullptr;
    std::shared_ptr<Prefab> citizens[3];
    std::vector<GameObject*> crowd;
    RenderQueue last;
};

TEST_F(CrowdDrawCalls, TwoHundredCitizensInViewStayUnderThreeHundredCalls) {
    RenderStats empty = Build(true);
    PlaceCrowd(200);
    RenderStats now = Build(true);
    RenderStats before = Build(false);
    int calls = now.drawCalls + now.shadowDrawCalls;
    int beforeCalls = before.drawCalls + before.shadowDrawCalls;
    std::printf("[ city crowd ] 200 citizens: %d draw calls (%d + %d shadow), %lld triangles; one draw each: %d, %lld\n",
                calls, now.drawCalls, now.shadowDrawCalls, static_cast<long long>(now.triangles + now.shadowTriangles),
                beforeCalls, static_cast<long long>(before.triangles + before.shadowTriangles));
    EXPECT_EQ(now.visibleRenderers - empty.visibleRenderers, 200);  // every citizen is in view
    EXPECT_LT(calls, 300);
    // Three models, three levels, two passes: the crowd adds at most 18 batches.
    EXPECT_LE(calls - (empty.drawCalls + empty.shadowDrawCalls), 18);
    EXPECT_GE(beforeCalls - (empty.drawCalls + empty.shadowDrawCalls), 400);
    EXPECT_LT(now.triangles + now.shadowTriangles, (before.triangles + before.shadowTriangles) / 2);
}

TEST_F(CrowdDrawCalls, NearCitizensKeepDetailAndShadowFarOnesDropBoth) {
    PlaceCrowd(200);
    Build(true);
    // Per level: how many citizens were drawn at it and how many of those cast a shadow.
    std::map<int, uint32_t> drawn, cast;
    for (const DrawBatch& b : last.opaque)
        if (b.skinned) drawn[b.lod] += b.instanceCount;
    for (const DrawBatch& b : last.shadowCasters)
        if (b.skinned) cast[b.lod] += b.instanceCount;
    uint32_t total = 0;
    for (auto& [lod, n] : drawn) total += n;
    EXPECT_EQ(total, 200u);
    EXPECT_GT(drawn[0], 0u);
    EXPECT_GT(drawn[1], 0u);
    EXPECT_GT(drawn[2], 0u);
    EXPECT_EQ(cast[0], drawn[0]);  // the Medium shadow range covers the whole near band
    EXPECT_EQ(cast[2], 0u);
}

}  // namespace
