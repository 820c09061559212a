// Slow motion owned by the rig: the drop of time scale and physics step, the climb back by real
// time, the scheduled end in game time, the pause-page switch, the L key, and bad calls.
#include <cmath>
#include <limits>

#include "CamRigFixture.h"

using namespace engine;

namespace {

using SlowMotionTest = test::CamRigFixture;

TEST_F(SlowMotionTest, DeathSlowMotionClimbsBackAndEndsAfterAboutThreePointTwoRealSeconds) {
    Step();
    const double gameStart = Time::time();
    rig->DoSlowMotion(0.1f, 4.f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.1f * 0.02f);
    EXPECT_FLOAT_EQ(rig->SlowDownFactor, 0.1f);
    EXPECT_FLOAT_EQ(rig->SlowDownLenght, 4.f);

    // Each frame adds real frame time / 4 (0.25 per real second) and the step stays slowed,
    // until DisableSlowmotion is due after 1.6 s of game time.
    float previous = Time::timeScale();
    int frames = 0;
    double endedAtGame = 0;
    while (frames < 600) {
        Step();
        ++frames;
        if (Time::fixedDeltaTime() > 0.01f) {
            endedAtGame = Time::time() - gameStart;
            break;
        }
        ASSERT_NEAR(Time::timeScale() - previous, 0.25f / 60.f, 1e-5f) << "frame " << frames;
        ASSERT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f) << "frame " << frames;
        previous = Time::timeScale();
    }
    const double realSeconds = frames / 60.0;
    EXPECT_NEAR(realSeconds, 3.2, 2.0 / 60.0);
    EXPECT_NEAR(previous, 0.9f, 0.01f);  // where the climb had got to when the end came
    EXPECT_GE(endedAtGame, 1.6 - 1e-6);
    EXPECT_LT(endedAtGame, 1.6 + 1.0 / 60.0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(rig->SlowDownFactor, 1.f);
    EXPECT_FLOAT_EQ(rig->SlowDownLenght, 1.f);
    Step(60);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
}

TEST_F(SlowMotionTest, ClimbIsClampedAtOneAndRunsWhileDeadOrWithoutAPlayer) {
    struct Row {
        const char* name;
        bool dead;
        bool noPlayer;
    };
    const Row rows[] = {{"alive", false, false}, {"dead", true, false}, {"no player", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        player->IsDead = row.dead;
        if (row.noPlayer) rig->PlayerTarget = nullptr;
        Step();
        Time::SetTimeScale(0.5f);  // as a slow motion with the default 1 s climb would leave it
        Step(15);
        EXPECT_NEAR(Time::timeScale(), 0.75f, 1e-4f);
        Step(30);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        TearDown();
    }
}

TEST_F(SlowMotionTest, PausePageOwnsTheTimeScaleWhileSlowMotionIsSwitchedOff) {
    Step();
    rig->EnableSlowmotion = false;
    Time::SetTimeScale(0.f);
    Step(120);
    EXPECT_EQ(Time::timeScale(), 0.f);
    // The L key is part of the recovery, so it does nothing on a pause page either.
    InputFeed::KeyDown(KeyCode::L);
    Step();
    InputFeed::KeyUp(KeyCode::L);
    Step();
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);

    rig->EnableSlowmotion = true;  // resume
    Step(30);
    EXPECT_NEAR(Time::timeScale(), 0.5f, 1e-4f);
}

TEST_F(SlowMotionTest, ReleasingTheLKeyStartsTenSecondsOfSlowMotion) {
    Step();
    InputFeed::KeyDown(KeyCode::L);
    Step(5);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);  // pressing and holding is not enough
    InputFeed::KeyUp(KeyCode::L);
    Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f);
    EXPECT_FLOAT_EQ(rig->SlowDownLenght, 10.f);
    Step(60);
    EXPECT_NEAR(Time::timeScale(), 0.1f + 0.1f, 1e-4f);  // 0.1 per real second
}

TEST_F(SlowMotionTest, TheFirstScheduledEndCutsALaterSlowMotionShort) {
    Step();
    const double t0 = Time::time();
    rig->DoSlowMotion(0.1f, 4.f);  // its end is due at t0 + 1.6 s of game time
    Step(30);
    const double t1 = Time::time();
    rig->DoSlowMotion(0.1f, 10.f);  // would end at t1 + 4 s
    double endedAt = 0;
    for (int f = 0; f < 2000 && endedAt == 0; ++f) {
        Step();
        if (Time::fixedDeltaTime() > 0.01f) endedAt = Time::time();
    }
    ASSERT_GT(endedAt, 0);
    EXPECT_GE(endedAt, t0 + 1.6 - 1e-6);
    EXPECT_LT(endedAt, t0 + 1.6 + 1.0 / 60.0);
    EXPECT_LT(endedAt, t1 + 4.0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

TEST_F(SlowMotionTest, BadCallsAreRefusedWithOneDiagnosticAndChangeNothing) {
    struct Row {
        const char* name;
        float timescale;
        float duration;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {"negative time scale", -0.5f, 4.f},
        {"zero duration", 0.1f, 0.f},
        {"negative duration", 0.1f, -2.f},
        {"time scale not a number", nan, 4.f},
        {"endless duration", 0.1f, std::numeric_limits<float>::infinity()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Step();
        log.Clear();
        rig->DoSlowMotion(row.timescale, row.duration);
        auto diags = log.Diagnostics();
        ASSERT_EQ(diags.size(), 1u);
        EXPECT_NE(diags[0].find("CamPivot"), std::string::npos) << diags[0];
        EXPECT_NE(diags[0].find("DoSlowMotion"), std::string::npos) << diags[0];
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
        EXPECT_FLOAT_EQ(rig->SlowDownFactor, 0.05f);
        EXPECT_FALSE(rig->IsInvoking("DisableSlowmotion"));
        TearDown();
    }
}

TEST_F(SlowMotionTest, AFrozenSlowMotionKeepsTheShortestPhysicsStepAndClimbsBack) {
    Step();
    log.Clear();
    rig->DoSlowMotion(0.f, 2.f);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_GT(Time::fixedDeltaTime(), 0.f);
    EXPECT_LE(Time::fixedDeltaTime(), 0.0001f + 1e-9f);
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
    Step(60);
    EXPECT_NEAR(Time::timeScale(), 0.5f, 1e-4f);
}

TEST_F(SlowMotionTest, ARigThatGoesMidSlowMotionHandsBackNormalTime) {
    Step();
    rig->DoSlowMotion(0.1f, 5.f);
    Step(10);
    ASSERT_LT(Time::timeScale(), 1.f);
    DestroyImmediate(rig->gameObject());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, ARigThatGoesAfterItsSlowMotionLeavesTimeAlone) {
    Step();
    rig->DoSlowMotion(0.1f, 1.f);
    Step(120);  // ended: 0.4 s of game time
    ASSERT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    rig->EnableSlowmotion = false;
    Time::SetTimeScale(0.f);  // a pause page
    DestroyImmediate(rig->gameObject());
    EXPECT_EQ(Time::timeScale(), 0.f);
}

TEST_F(SlowMotionTest, DisableSlowmotionIsCallableByName) {
    Step();
    rig->DoSlowMotion(0.1f, 4.f);
    ASSERT_TRUE(InvokeMethod(rig, "DisableSlowmotion"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

}  // namespace
