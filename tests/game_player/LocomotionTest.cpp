#include <cmath>

#include "PlayerFixture.h"

using namespace engine;

namespace {

using LocomotionTest = test::PlayerFixture;

TEST_F(LocomotionTest, IsMovingKeepsItsStateForTinyInputAndClearsOnlyOnExactZero) {
    Ground();
    Level();
    Player();
    Frames(3);
    struct Row {
        float axis;
        bool expected;
    };
    // Each row is one frame after the previous one: 0.01 or less keeps the last state.
    const Row rows[] = {{0.f, false},    {0.005f, false}, {0.01f, false}, {0.5f, true},  {0.005f, true},
                        {-0.01f, true},  {0.f, false},    {-0.008f, false}, {-0.011f, true}, {0.f, false}};
    for (const Row& r : rows) {
        Axis("Horizontal", r.axis);
        Frames(1);
        EXPECT_EQ(player->IsMoving, r.expected) << "axis " << r.axis;
    }
}

TEST_F(LocomotionTest, CrouchButtonTogglesAndRunningStandsTheBodyUp) {
    Ground();
    Level();
    Player();
    Frames(3);
    // The device button gives the facade only its went-down state, so each press flips crouching.
    Press("Crouch");
    Frames(1);
    Release("Crouch");
    EXPECT_TRUE(player->IsCrouched);
    EXPECT_TRUE(animator->GetBool("crouched"));
    Frames(5);
    EXPECT_TRUE(player->IsCrouched);
    Press("Crouch");
    Frames(1);
    Release("Crouch");
    Frames(1);
    EXPECT_FALSE(player->IsCrouched);
    EXPECT_FALSE(animator->GetBool("crouched"));

    Press("Crouch");
    Frames(1);
    Release("Crouch");
    ASSERT_TRUE(player->IsCrouched);
    Press("Run");
    Frames(1);
    EXPECT_FALSE(player->IsCrouched);
    EXPECT_TRUE(animator->GetBool("running"));
    // While running the crouch button is not looked at.
    Press("Crouch");
    Frames(1);
    Release("Crouch");
    EXPECT_FALSE(player->IsCrouched);
    Release("Run");
    Frames(1);
    EXPECT_FALSE(animator->GetBool("running"));
}

struct SpeedCase {
    const char* name;
    bool armed;
    bool running;
    float target;  // speed factor on flat ground
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class SpeedFactorTest : public test::PlayerFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedFactorTest, SpeedFactorSettlesOnItsTargetAndDrivesTheBody) {
    const SpeedCase& c = GetParam();
    Ground();
    Level();
    Player();
    Frames(3);
    if (c.armed) {
        GameObject* gun = Make("Gun");
        Weapon* w = gun->AddComponent<Weapon>();
        w->Unlocked = true;
        player->Weapons.push_back(w);
        player->_NextWeapon();
    }
    Axis("Vertical", 1.f);
    if (c.running) Press("Run");
    Seconds(3.f);
    EXPECT_NEAR(player->velocityMultiplier(), c.target, 0.01f);
    EXPECT_EQ(player->IsRunning, c.running);
    // The body travels along +Z (the camera looks along +Z) at factor x level speed.
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.z, c.target * kLevelSpeed, 0.15f);
    EXPECT_NEAR(v.x, 0.f, 0.05f);

    // Letting go brings the factor back toward 0 at rate 5 and ends running.
    Axis("Vertical", 0.f);
    if (c.running) Release("Run");
    Seconds(1.5f);
    EXPECT_LT(player->velocityMultiplier(), 0.01f);
    EXPECT_FALSE(player->IsMoving);
    EXPECT_FALSE(player->IsRunning);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedFactorTest,
                         ::testing::Values(SpeedCase{"UnarmedWalk", false, false, 0.5f},
                                           SpeedCase{"UnarmedRun", false, true, 1.5f},
                                           SpeedCase{"ArmedWalk", true, false, 0.5f},
                                           SpeedCase{"ArmedRun", true, true, 1.0f}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(LocomotionTest, RunningIntoAWallStopsTheBodyWhileRunningStaysOn) {
    Ground();
    Box("Wall", {0, 1.5f, 4.5f}, {6, 3, 1}, "Walls");  // face at z = 4
    Level();
    Player();
    Frames(3);
    Axis("Vertical", 1.f);
    Press("Run");
    Seconds(4.f);
    EXPECT_TRUE(player->WallInFront);
    EXPECT_TRUE(player->IsRunning);
    EXPECT_LT(player->velocityMultiplier(), 0.05f);
    const float stoppedAt = Position().z;
    EXPECT_LT(stoppedAt, 4.f - 0.3f + 0.02f);  // the capsule's front at most touches the face
    EXPECT_GT(stoppedAt, 3.f);                 // the wall ray sees the face 0.6 ahead
    Seconds(1.f);
    EXPECT_NEAR(Position().z, stoppedAt, 0.02f);
    EXPECT_LT(std::abs(body->velocity().z), 0.1f);
}

TEST_F(LocomotionTest, JumpGivesTheImpulseAndHoldsTheBodyAirborneForHalfASecond) {
    Ground();
    Level();
    Player();
    player->JumpForce = 1.f;  // 200 N s: a hop that lands well inside the hold
    Frames(5);
    ASSERT_TRUE(player->IsGrounded);
    const float y0 = Position().y;
    Press("Jump");
    Frames(1);
    Release("Jump");
    EXPECT_TRUE(player->IsJumping);
    EXPECT_FALSE(player->IsGrounded);
    // 200 x JumpForce along up on 80 kg, less one step of gravity and the extra 1 m/s fall.
    const float expected = 200.f * player->JumpForce / body->mass;
    EXPECT_NEAR(body->velocity().y, expected - 9.81f * kStep, 0.05f);

    // The ground box reaches 1 m below the feet, so only the hold keeps the body airborne.
    float highest = y0;
    double start = Time::time();
    while (Time::time() - start < 0.46) {
        Frames(1);
        highest = std::max(highest, Position().y);
        ASSERT_FALSE(player->IsGrounded) << "grounded at " << Time::time() - start << " s";
        ASSERT_TRUE(player->IsJumping);
    }
    EXPECT_GT(highest, y0 + 0.03f);
    // A second press inside the hold does nothing.
    Press("Jump");
    Frames(1);
    Release("Jump");
    EXPECT_LT(body->velocity().y, 0.5f);
    Seconds(0.1f);
    EXPECT_FALSE(player->IsJumping);
    EXPECT_TRUE(player->IsGrounded);
}

TEST_F(LocomotionTest, RollTravelsFourMetresPerSecondOfRolling) {
    Ground();
    Level();
    Player();
    Frames(5);
    const Vector3 start = Position();
    Press("Roll");
    Frames(1);
    Release("Roll");
    // The roll clip raises IsRolling at 0.1 s and ends it at 0.6 s.
    int rollingSteps = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (player->IsRolling) ++rollingSteps;
    }
    EXPECT_FALSE(player->IsRolling);
    EXPECT_GT(rollingSteps, 20);
    const float travelled = (Position() - start).magnitude();
    EXPECT_NEAR(travelled, 4.f * kStep * static_cast<float>(rollingSteps), 0.1f);
    EXPECT_NEAR(Position().x, start.x, 0.02f);
    EXPECT_TRUE(player->InverseKinematics);  // rollout gives IK back
    EXPECT_TRUE(player->CanMove);
}

TEST_F(LocomotionTest, RollEndsAfterOneSecondWhenTheClipNeverCallsRollout) {
    Ground();
    Level();
    Player();
    Frames(5);
    animator->fireEvents = false;
    Press("Roll");
    Frames(1);
    Release("Roll");
    player->roll();  // the clip's first event, by hand
    Seconds(0.9f);
    EXPECT_TRUE(player->IsRolling);
    EXPECT_FALSE(player->InverseKinematics);
    Seconds(0.15f);
    EXPECT_FALSE(player->IsRolling);
}

TEST_F(LocomotionTest, JumpWhileRollingAndRollInTheAirDoNothing) {
    Ground();
    Level();
    Player();
    Frames(5);
    animator->fireEvents = false;
    player->roll();
    Press("Jump");
    Frames(1);
    Release("Jump");
    EXPECT_FALSE(player->IsJumping);
    EXPECT_LT(std::abs(body->velocity().y), 0.3f);
    player->rollout();
    Frames(1);

    Press("Jump");
    Frames(1);
    Release("Jump");
    ASSERT_TRUE(player->IsJumping);
    TakeTrigger("roll");
    Press("Roll");
    Frames(1);
    Release("Roll");
    EXPECT_FALSE(TakeTrigger("roll"));
    EXPECT_FALSE(player->IsRolling);
}

struct SlopeCase {
    float angle;  // deg
    bool slides;
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const SlopeCase& c, std::ostream* os) { *os << "Deg" << static_cast<int>(c.angle); }

class SlopeTest : public test::PlayerFixture, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, SlidesOnlyOnGroundSteeperThan45Degrees) {
    const SlopeCase& c = GetParam();
    const Quaternion tilt = Quaternion::Euler(c.angle, 0, 0);
    Box("Ramp", {0, 0, 0}, {10, 1, 40}, "Terrain", "Untagged", tilt);
    Level();
    const Vector3 normal = tilt * Vector3::up();
    // The capsule's lower sphere (radius 0.3, centre 0.3 above the feet) just touching the ramp.
    Player(tilt * Vector3(0, 0.5f, 0) + normal * 0.31f - Vector3::up() * 0.3f);
    Frames(1);
    EXPECT_NEAR(player->groundAngle(), c.angle, 0.5f);
    EXPECT_EQ(player->IsSliding, c.slides);
    if (!c.slides) return;
    // The first step only marks the slide; each later one adds a step of gravity.
    EXPECT_EQ(player->slidingVelocity(), 0.f);
    const float y0 = Position().y;
    const float z0 = Position().z;
    Frames(10);
    EXPECT_TRUE(player->IsSliding);
    EXPECT_NEAR(player->slidingVelocity(), -9.81f * kStep * 10.f, 1e-3f);
    // Held against the ramp, the body goes down it rather than through it.
    EXPECT_LT(Position().y, y0 - 0.05f);
    EXPECT_GT(Position().z, z0 + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Table, SlopeTest,
                         ::testing::Values(SlopeCase{20.f, false}, SlopeCase{44.f, false}, SlopeCase{47.f, true},
                                           SlopeCase{60.f, true}),
                         [](const auto& tc) { return "Deg" + std::to_string(static_cast<int>(tc.param.angle)); });

struct StepCase {
    float height;  // m
    bool climbs;
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << "Cm" << static_cast<int>(c.height * 100.f + 0.5f); }

class StepTest : public test::PlayerFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, WalksUpStepsUpToHalfAMetreAndNotHigher) {
    const StepCase& c = GetParam();
    Ground();
    Box("Step", {0, c.height / 2.f, 7.f}, {6, c.height, 10}, "Default");  // front face at z = 2
    Level();
    Player();
    Frames(3);
    Axis("Vertical", 1.f);
    Seconds(4.f);
    if (c.climbs) {
        EXPECT_GT(Position().z, 2.5f);
        EXPECT_NEAR(Position().y, c.height, 0.35f);
        Seconds(1.f);
        EXPECT_GT(Position().y, c.height - 0.05f) << "fell back through the step";
    } else {
        EXPECT_LT(Position().z, 2.f);
        EXPECT_LT(Position().y, 0.1f);
        EXPECT_FALSE(player->adjustHeight());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StepTest,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.4f, true},
                                           StepCase{0.5f, true}, StepCase{0.6f, false}, StepCase{0.8f, false}),
                         [](const auto& tc) {
                             return "Cm" + std::to_string(static_cast<int>(tc.param.height * 100.f + 0.5f));
                         });

}  // namespace
