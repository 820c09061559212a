/*
 * Checks the player controller's basic states: start-up, death, switching movement off and on,
 * rolling, and gathering tagged attackers under one parent. Each test builds the ground and level
 * before the player, then acts through held axes, buttons, direct field writes or messages sent by
 * name. It steps frames and reads back flags, triggers and velocity. Input takes effect only when
 * a frame runs, so a change made between frames is usually followed by Frames(1) before the check.
 * Static settings, such as the time scale and the tag check, are shared beyond a single player, so
 * the tests set them explicitly.
 */
#include <cmath>
#include <functional>

#include "PlayerFixture.h"
#include "game/camera/CamPivotController.h"

using namespace engine;

namespace {

using CoreTest = test::PlayerFixture;

TEST_F(CoreTest, StartUpFindsItsPartsAndCreatesTheHiddenHelpers) {
    Ground();
    Level();
    GameObject* gun = Make("Rifle");
    gun->SetLayer(LayerMask::NameToLayer("Weapon"));
    auto* gunCollider = gun->AddComponent<BoxCollider>();
    Player();
    // The weapon has to be in the list before the first frame, because the start-up that runs
    // there is what puts it away.
    player->Weapons.push_back(gun->AddComponent<Weapon>());
    Frames(1);
    EXPECT_EQ(ThirdPersonController::Instance(), player);
    EXPECT_EQ(player->anim.get(), animator);
    ASSERT_TRUE(player->DirectionTransform);
    ASSERT_TRUE(player->IKPositionLeftHand);
    ASSERT_TRUE(player->IKPositionRightHand);
    const std::vector<std::string> names = {"Direction Transform", "Left Hand IK Target", "Right Hand IK Target"};
    const auto children = player->gameObject()->ChildObjects();
    // The rifle is not a child of the player, so the three helpers are the whole list. The ASSERT
    // also keeps the indexing below within bounds.
    ASSERT_EQ(children.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(children[i]->name(), names[i]);
        EXPECT_TRUE(children[i]->hideAndDontSave);
    }
    EXPECT_EQ(player->DirectionTransform->gameObject(), children[0]);
    // The player starts unarmed: every hand weapon on Default, its collider off, its object off.
    EXPECT_EQ(gun->layer(), 0);
    EXPECT_FALSE(gunCollider->enabled());
    EXPECT_FALSE(gun->activeSelf());
    EXPECT_FALSE(player->WeaponInUse);
    // The message is built only when the expectation fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
}

struct DeathCase {
    const char* name;
    float health;
    bool disabledFirst;  // locomotion disabled when the health drops
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class DeathTest : public test::PlayerFixture, public ::testing::WithParamInterface<DeathCase> {};

// In the disabled case health runs out while movement is off, and death has to wait until movement
// is back. In the others it comes on the next frame.
TEST_P(DeathTest, DieFiresOnceAndTheDeadBranchTakesOver) {
    const DeathCase& c = GetParam();
    Ground();
    Level();
    Player();
    Frames(5);
    Axis("Vertical", 1.f);
    Seconds(1.f);
    // The body must be moving before it dies, or the zero velocity checked at the end would prove
    // nothing.
    ASSERT_GT(body->velocity().z, 1.f);
    int fired = 0;
    if (c.disabledFirst) {
        player->DisableLocomotion();
        player->Health = c.health;
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            // TakeTrigger uses the trigger up as it reads it, so the sum counts separate firings
            // and not frames on which it stays set.
            fired += TakeTrigger("die");
        }
        // The death trigger lives in the input step, which a disabled body skips.
        EXPECT_EQ(fired, 0);
        EXPECT_FALSE(player->IsDead);
        EXPECT_EQ(player->velocityMultiplier(), 0.f);
        // The input step runs again from here, so the next frame finds the health already at -1
        // and fires the trigger.
        player->EnableMove();
    } else {
        player->Health = c.health;
    }
    Frames(1);
    fired += TakeTrigger("die");
    EXPECT_TRUE(player->IsDead);
    EXPECT_EQ(player->Health, c.health);  // read back as 0 from the next frame
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        fired += TakeTrigger("die");
    }
    // The sum covers the frame of death and the 30 after it, plus the 30 disabled frames where
    // there were any.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(player->Health, 0.f);
    EXPECT_FALSE(player->CanMove);
    EXPECT_FALSE(player->IsGrounded);
    EXPECT_FALSE(player->InverseKinematics);
    // Horizontal motion is dropped every frame; the body still falls under gravity.
    EXPECT_NEAR(body->velocity().x, 0.f, 1e-3f);
    EXPECT_NEAR(body->velocity().z, 0.f, 1e-3f);
    EXPECT_EQ(animator->GetLayerWeight(1), 0.f);
}

// The last argument turns each case's name into the end of its test name, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, DeathTest,
                         ::testing::Values(DeathCase{"Negative", -5.f, false}, DeathCase{"Zero", 0.f, false},
                                           DeathCase{"NegativeWhileDisabled", -1.f, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CoreTest, DeathAsksTheCameraRigForSlowMotionWhenSet) {
    Ground();
    Level();
    GameObject* rig = Make("Camera Rig");
    auto* pivot = rig->AddComponent<CamPivotController>();
    Player();
    // The rig is tied to the player before the first frame, and SlowmotionWhenDie is the switch on
    // the player's side.
    pivot->PlayerTarget = player;
    player->SlowmotionWhenDie = true;
    Frames(3);
    ASSERT_EQ(Time::timeScale(), 1.f);
    player->Health = 0.f;
    Frames(1);
    EXPECT_TRUE(player->IsDead);
    EXPECT_NEAR(Time::timeScale(), 0.1f, 1e-4f);
    // The physics step shrinks with the time scale, 0.1 x 0.02 = 0.002 s, so there are still about
    // 50 steps in each real second.
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.1f * 0.02f, 1e-6f);
    // Both values are global, so they are put back by hand or whatever runs next would start in
    // slow motion.
    Time::SetTimeScale(1.f);
    Time::SetFixedDeltaTime(0.02f);
}

TEST_F(CoreTest, AnimationEventsByNameSetTheirFlags) {
    Ground();
    Level();
    Player();
    Frames(2);
    // `before` puts the player into a state that `after` rejects, so an event that does nothing
    // fails its row. For "roll" that means not rolling and with inverse kinematics on.
    struct Row {
        const char* op;
        std::function<void(ThirdPersonController&)> before;
        std::function<bool(const ThirdPersonController&)> after;
    };
    const Row rows[] = {
        {"roll", [](auto& p) { p.IsRolling = false, p.InverseKinematics = true; },
         [](const auto& p) { return p.IsRolling && !p.InverseKinematics; }},
        {"rollout", [](auto& p) { p.IsRolling = true, p.CanMove = false, p.InverseKinematics = false; },
         [](const auto& p) { return !p.IsRolling && p.CanMove && p.InverseKinematics; }},
        {"move", [](auto& p) { p.DisableAllMove = true, p.CanMove = false; },
         [](const auto& p) { return !p.DisableAllMove && p.CanMove; }},
        {"nomove", [](auto& p) { p.CanMove = true; }, [](const auto& p) { return !p.CanMove; }},
        {"ik", [](auto& p) { p.InverseKinematics = false; }, [](const auto& p) { return p.InverseKinematics; }},
        {"noik", [](auto& p) { p.InverseKinematics = true; }, [](const auto& p) { return !p.InverseKinematics; }},
        {"_disablejump", [](auto& p) { p.IsJumping = true; }, [](const auto& p) { return !p.IsJumping; }},
        {"_disableroll", [](auto& p) { p.IsRolling = true; }, [](const auto& p) { return !p.IsRolling; }},
        {"DisableLocomotion", [](auto& p) { p.DisableAllMove = false; },
         [](const auto& p) { return p.DisableAllMove && p.velocityMultiplier() == 0.f && p.horizontalX() == 0.f; }},
        {"EnableMove", [](auto& p) { p.DisableAllMove = true; }, [](const auto& p) { return !p.DisableAllMove; }},
    };
    // All rows share one player and no frame runs between them, so only the message can change the
    // flags. Each row sets up what it needs and doesn't rely on the row before.
    for (const Row& r : rows) {
        r.before(*player);
        // Clips reach the player the way any animation event does: by name on its object.
        ASSERT_TRUE(SendMessage(player->gameObject(), r.op)) << r.op;
        EXPECT_TRUE(r.after(*player)) << r.op;
    }
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(CoreTest, DisableLocomotionForTimeGivesControlBackAfterTheTime) {
    Ground();
    Level();
    Player();
    Frames(5);
    Axis("Vertical", 1.f);
    Seconds(1.f);
    // The two waits of 0.3 s below fall on either side of this 0.5 s: still disabled at 0.3, free
    // again at 0.6.
    ASSERT_TRUE(SendMessage(player->gameObject(), "DisableLocomotionForTime", MethodArg(0.5f)));
    EXPECT_TRUE(player->DisableAllMove);
    EXPECT_EQ(player->velocityMultiplier(), 0.f);
    Seconds(0.3f);
    // Disabled: no input is read, the body only slows to a halt.
    EXPECT_TRUE(player->DisableAllMove);
    EXPECT_EQ(player->verticalY(), 0.f);
    Seconds(0.3f);
    EXPECT_FALSE(player->DisableAllMove);
    // The axis has been held all along, but it is read only when a frame runs, so one more is
    // needed before verticalY is 1.
    Frames(1);
    EXPECT_EQ(player->verticalY(), 1.f);
}

TEST_F(CoreTest, ARollClipCallsRollAndRolloutThroughItsEvents) {
    Ground();
    Level();
    Player();
    Frames(5);
    Press("Roll");
    Frames(1);
    Release("Roll");
    bool sawRolling = false;
    // The flag is set by an event in the clip and not by the button, so it may come some frames
    // after the press. The loop gives it up to 50.
    for (int i = 0; i < 50 && !sawRolling; ++i) {
        Frames(1);
        sawRolling = player->IsRolling;
    }
    EXPECT_TRUE(sawRolling);
    // Long enough for the clip to reach its rollout event, which clears the flag and gives
    // movement back.
    Seconds(0.6f);
    EXPECT_FALSE(player->IsRolling);
    EXPECT_TRUE(player->CanMove);
}

TEST_F(CoreTest, AttackersTaggedMainSHGoUnderTheEnemyParentOnlyWhileTheCheckIsOn) {
    Ground();
    Level();
    GameObject* enemies = Make("Enemies");
    game->enmiesOnly = enemies;
    Player();
    Frames(2);  // the level manager's start has turned the check on
    GameObject* a = Make("Brute A");
    a->SetTag("Main SH");
    // The check is turned off only after the start frames, which would otherwise turn it on again.
    // The tagged object then has to stay without a parent for two frames.
    GameManagerAndUI::isEnmyTagChek = 0;
    Frames(2);
    EXPECT_EQ(a->transform()->parent(), nullptr);
    GameManagerAndUI::isEnmyTagChek = 1;
    Frames(1);
    EXPECT_EQ(a->transform()->parent(), enemies->transform());
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(ThirdPersonController::enemiesByTag.size(), 1u);
    EXPECT_EQ(ThirdPersonController::enemiesByTag[0].get(), a);
}

}  // namespace
