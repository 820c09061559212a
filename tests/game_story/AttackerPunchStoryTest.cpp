// The attackers' fatal punch in the shipped level1: the giant that reaches the player swings in a
// cut-scene of its own camera, the player dies seven seconds later and the failed page follows.
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "game_story/LevelRouteFixture.h"

namespace test {
namespace {

class AttackerPunchStory : public LevelRouteFixture {};

TEST_F(AttackerPunchStory, AGiantThatReachesThePlayerPlaysThePunchAndThePlayerDiesSevenSecondsLater) {
    ASSERT_TRUE(LoadLevel("level1"));
    Frames(420);  // past the opening
    ASSERT_EQ(CommonActions::objConter, 1);
    engine::GameObject* giant = Find("Enemies/Attacker 0");
    ASSERT_NE(giant, nullptr);
    auto* agent = giant->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    // The giant comes round the corner up the alley and walks the last metres itself.
    ASSERT_TRUE(agent->Warp(At() + engine::Vector3(0, 0, 18)));
    int frames = 0;
    while (GameManagerAndUI::mainCam->gameObject()->activeSelf() && ++frames < 600) Frames(1);
    ASSERT_LT(frames, 600) << "the giant never punched; it stands " << engine::Vector3::Distance(giant->transform()->position(), At())
                           << " m from the player";

    engine::GameObject* cut = nullptr;
    for (engine::Transform* root : scene->roots())
        if (root->gameObject()->name().rfind("SH Punch", 0) == 0) cut = root->gameObject();
    ASSERT_NE(cut, nullptr) << "no punch cut-scene was spawned";
    engine::Camera* punchCam = cut->GetComponentInChildren<engine::Camera>();
    ASSERT_NE(punchCam, nullptr);
    EXPECT_TRUE(punchCam->isActiveAndEnabled()) << "the cut-scene is seen through its own camera";
    EXPECT_EQ(Page(), 0);
    const engine::Vector3 giantAt = cut->transform()->position();
    const engine::Vector3 look = punchCam->transform()->forward();
    const engine::Vector3 toGiant = (giantAt + engine::Vector3(0, 2.5f, 0) - punchCam->transform()->position()).normalized();
    EXPECT_GT(engine::Vector3::Dot(look, toGiant), 0.8f) << "the camera looks at the giant";

    Frames(6.9f / kStep);
    EXPECT_FALSE(Player()->IsDead);
    Frames(0.2f / kStep);
    EXPECT_TRUE(Player()->IsDead) << "dead seven seconds after the punch";
    EXPECT_TRUE(WaitForPage(4, 6.f)) << "the failed page follows the death; page " << Page();
    EXPECT_FALSE(log.HasDiagnosticContaining("sh_Punch")) << ::testing::PrintToString(log.Diagnostics());
}

}  // namespace
}  // namespace test
