// The shipped brawler's ragdoll: the ways into it, falling with the root following, coming to
// rest, getting up from back or belly, blending back and handing control back with the clip.
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "engine/input/InputFeed.h"

using namespace engine;

namespace {

using State = AdvancedRagdollController::RagdollState;

class Ragdoll : public test::CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        Box("Ground", {0, -0.5f, 0}, {60, 1, 60}, "Terrain", "Asphalt");
        Level();
    }
    Transform* Hips() { return ragdoll->Hips.get(); }
    bool Playing(const char* state) { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }
};

TEST_F(Ragdoll, GetsUpFromBackOrBellyAsTheBodyLies) {
    struct Row {
        const char* what;
        float push;  // m/s along the body's facing given to every bone as it goes limp
        bool belly;
        const char* clip;
    } rows[] = {
        {"pushed backward: lands on its back", -4.f, false, "Get Up From Back"},
        {"pushed forward: lands on its belly", 4.f, true, "Get Up From Belly"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GameObject* go = Brawler({0, 0.02f, 0});
        ASSERT_NE(go, nullptr);
        Frames(10);
        ASSERT_TRUE(ragdoll->Hips && ragdoll->HipsRigidbody);
        EXPECT_FALSE(ragdoll->RagdollEnabled);
        for (const auto& b : ragdoll->RagdollBones) EXPECT_TRUE(b->isKinematic) << "animated bones are kinematic";

        ragdoll->TimeToGetUp = 1.f;
        const Vector3 facing = go->transform()->forward();
        ragdoll->State = State::Ragdolled;
        Frames(1);
        EXPECT_TRUE(ragdoll->RagdollEnabled);
        EXPECT_FALSE(animator->enabled()) << "the state machine lets go";
        EXPECT_EQ(Hips()->parent(), nullptr) << "the skeleton leaves the player's hierarchy";
        EXPECT_TRUE(player->DisableAllMove);
        for (const auto& b : ragdoll->RagdollBones) {
            EXPECT_FALSE(b->isKinematic);
            b->SetVelocity(facing * r.push);
        }
        // Asking again while ragdolled changes nothing.
        ragdoll->State = State::Ragdolled;
        // Down, and at rest: the get-up is due TimeToGetUp later.
        float rested = -1.f, t = 0.f;
        while (t < 6.f && ragdoll->State == State::Ragdolled) {
            Frames(1);
            t += kStep;
            if (rested < 0.f && ragdoll->IsInvoking("SetWaitStablePositionInvoked")) rested = t;
            if (ragdoll->State == State::Ragdolled) {
                // Placed in the frame step; the physics step after it moves the hips on.
                const float lag = ragdoll->HipsRigidbody->speed() * kStep * 1.5f + 1e-3f;
                EXPECT_LT((go->transform()->position() - Hips()->position()).magnitude(), lag)
                    << "the root follows the hips";
                // The hips face out of the belly: down for a body on its belly.
                if (rested > 0.f) EXPECT_EQ(Hips()->forward().y < 0.f, r.belly);
            }
        }
        ASSERT_GT(rested, 0.f) << "the body never came to rest";
        EXPECT_NEAR(t - rested, ragdoll->TimeToGetUp, 2.5f * kStep);
        EXPECT_LT(Hips()->position().y, 0.6f) << "on the ground";
        EXPECT_EQ(ragdoll->GetUpFromBelly, r.belly);
        // The scheduled operation asks; the next frame step records the pose and gets up.
        EXPECT_EQ(ragdoll->State, State::WaitStablePosition);
        Frames(1);
        EXPECT_EQ(ragdoll->State, State::BlendToAnim);
        EXPECT_TRUE(Playing(r.clip)) << "expected " << r.clip;
        EXPECT_EQ(Hips()->parent(), ragdoll->HipsParent.get());
        EXPECT_TRUE(animator->enabled());
        EXPECT_FALSE(body->isKinematic);
        EXPECT_GT(go->transform()->up().y, 0.999f) << "the root stands upright";
        Seconds(0.52f);
        EXPECT_EQ(ragdoll->State, State::Animated) << "the blend lasts 0.5 s";
        EXPECT_EQ(ragdoll->BlendAmount, 0.f);
        EXPECT_TRUE(player->DisableAllMove) << "control comes back only with the clip's move event";
        Seconds(2.f);
        EXPECT_FALSE(player->DisableAllMove) << "the get-up clip called move";
        Destroy(go);
        Frames(1);
    }
}

TEST_F(Ragdoll, ZoneKeyAndDeathStartIt) {
    // The key G, only when the testing aid is on.
    GameObject* go = Brawler({0, 0.02f, 0});
    Frames(10);
    InputFeed::KeyDown(KeyCode::G);
    Frames(1);
    InputFeed::KeyUp(KeyCode::G);
    EXPECT_EQ(ragdoll->State, State::Animated) << "G does nothing without RagdollWhenPressKeyG";
    ragdoll->RagdollWhenPressKeyG = true;
    InputFeed::KeyDown(KeyCode::G);
    Frames(1);
    InputFeed::KeyUp(KeyCode::G);
    Frames(1);
    EXPECT_EQ(ragdoll->State, State::Ragdolled);
    EXPECT_TRUE(ragdoll->RagdollEnabled);
    Destroy(go);
    Frames(1);

    // A "RagdollZone" walked into, with its exact log line.
    go = Brawler({0, 0.02f, 0});
    Box("Ragdoll Zone", {0, 1, 4}, {3, 2, 1}, "Default", "RagdollZone")->GetComponent<BoxCollider>()->isTrigger = true;
    Frames(10);
    log.Clear();
    go->transform()->SetPosition({0, 0.02f, 4});
    Frames(2);
    EXPECT_EQ(ragdoll->State, State::Ragdolled);
    EXPECT_EQ(log.Game(), std::vector<std::string>{"Ragdolled"});
    Destroy(go);
    Frames(1);

    // Death with RagdollWhenDie: limp for 900 s after coming to rest.
    go = Brawler({10, 0.02f, 0});
    player->RagdollWhenDie = true;
    Frames(10);
    player->Health = 0.f;
    Frames(2);
    EXPECT_TRUE(player->IsDead);
    EXPECT_EQ(ragdoll->TimeToGetUp, 900.f);
    EXPECT_EQ(ragdoll->State, State::Ragdolled);
    Seconds(5.f);
    EXPECT_EQ(ragdoll->State, State::Ragdolled) << "the dead do not get up";
}

TEST_F(Ragdoll, ForcedBackToAnimatedPutsTheSkeletonBack) {
    GameObject* go = Brawler({0, 0.02f, 0});
    Frames(10);
    ragdoll->State = State::Ragdolled;
    Seconds(1.f);
    ragdoll->State = State::Animated;
    Frames(1);
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(ragdoll->RagdollEnabled);
    EXPECT_FALSE(player->DisableAllMove);
    EXPECT_EQ(Hips()->parent(), ragdoll->HipsParent.get()) << "the bones are under the player again";
    for (const auto& b : ragdoll->RagdollBones) EXPECT_TRUE(b->isKinematic);
    (void)go;
}

}  // namespace
