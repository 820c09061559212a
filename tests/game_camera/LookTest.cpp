// The rig's look step: pitch target clamp, yaw, sensitivity sources, the stop at death, and the
// recoil kick that eases away.
#include "CamRigFixture.h"

#include <cmath>
#include <limits>

using namespace engine;

namespace {

using LookTest = test::CamRigFixture;

// Degrees the pitch target moves in one frame for a device "Mouse Y" value: the look step scales
// the axis by sensitivity x 100 x frame time, then by RotationSpeed, and looking up lowers it.
float PitchStep(float sensitivity, float k, float mouseY, float rotationSpeed) {
    return -(sensitivity * k * mouseY * static_cast<float>(1.0 / 60.0)) * rotationSpeed;
}

TEST_F(LookTest, PitchTargetStaysWithinItsLimits) {
    struct Row {
        const char* name;
        float mouseY;       // device axis each frame
        int frames;
        float minRotation;  // deg
        float maxRotation;  // deg
        float sensitivity;  // touch slider
    };
    const Row rows[] = {
        {"small drag up stays inside", 0.1f, 10, -80, 80, 1},
        {"small drag down stays inside", -0.1f, 10, -80, 80, 1},
        {"long drag down stops at the top limit", -1.f, 120, -80, 80, 1},
        {"long drag up stops at the bottom limit", 1.f, 120, -80, 80, 1},
        {"narrow limits from scene data", -1.f, 60, -30, 45, 1},
        {"narrow limits, other way", 1.f, 60, -30, 45, 1},
        {"a slider at 0 does not turn the view", 1.f, 60, -80, 80, 0},
        {"a doubled slider turns twice as fast", 0.1f, 10, -80, 80, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        rig->MinRotation = row.minRotation;
        rig->MaxRotation = row.maxRotation;
        touchSlider->SetValue(row.sensitivity);
        Look(0, row.mouseY);
        const float step = PitchStep(row.sensitivity, 100, row.mouseY, rig->RotationSpeed);
        float expected = 0;
        for (int f = 0; f < row.frames; ++f) {
            Step();
            expected = Mathf::Clamp(expected + step, row.minRotation, row.maxRotation);
            ASSERT_GE(rig->rotxtarget, row.minRotation) << "frame " << f;
            ASSERT_LE(rig->rotxtarget, row.maxRotation) << "frame " << f;
            ASSERT_GE(rig->rotX, row.minRotation - 1e-3f) << "frame " << f;
            ASSERT_LE(rig->rotX, row.maxRotation + 1e-3f) << "frame " << f;
        }
        EXPECT_NEAR(rig->rotxtarget, expected, 1e-3f);
        // The pivot carries the eased pitch and the yaw, without roll.
        const Quaternion want = Quaternion::Euler(rig->rotX, rig->rotY, 0);
        EXPECT_LT(Quaternion::Angle(Pivot().rotation(), want), 0.01f);
        TearDown();
    }
}

TEST_F(LookTest, PitchEasesTowardItsTargetAtSixTenthsPerFrame) {
    Look(0, -0.5f);
    Step();
    const float target = rig->rotxtarget;
    ASSERT_NEAR(target, PitchStep(1, 100, -0.5f, 5), 1e-4f);  // 4.1667 deg down
    // 30 x 0.02 s physics step = 0.6 of the way each frame.
    EXPECT_NEAR(rig->rotX, 0.6f * target, 1e-4f);
    Look(0, 0);
    Step();
    EXPECT_NEAR(rig->rotX, 0.6f * target + 0.6f * (target - 0.6f * target), 1e-4f);
}

TEST_F(LookTest, YawFollowsHorizontalLookAndStartsAtThePlayersYaw) {
    player->transform()->SetEulerAngles({0, 40, 0});
    Step();
    EXPECT_NEAR(rig->rotY, 40.f, 1e-3f);
    Look(0.3f, 0);
    Step(6);
    // 0.3 x 100 / 60 = 0.5 per frame, times RotationSpeed 5.
    EXPECT_NEAR(rig->rotY, 40.f + 6 * 2.5f, 1e-3f);
    EXPECT_NEAR(rig->ymouse, 0.5f, 1e-4f);
    EXPECT_NEAR(Pivot().eulerAngles().y, rig->rotY, 1e-2f);
}

// A look input that is not a number, or overflows once scaled, leaves the view where it was
// instead of turning every angle into Infinity or NaN for good.
TEST_F(LookTest, ANonFiniteLookInputIsIgnored) {
    Step();
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 3e38f};
    for (float v : bad) {
        SCOPED_TRACE(v);
        Look(v, v);
        Step(2);
        EXPECT_EQ(rig->rotY, 0.f);
        EXPECT_EQ(rig->rotxtarget, 0.f);
        EXPECT_TRUE(std::isfinite(Pivot().eulerAngles().y));
    }
    Look(0.3f, 0);
    Step(2);
    EXPECT_NEAR(rig->rotY, 2 * 2.5f, 1e-3f);
}

TEST_F(LookTest, AimingTurnsWithTheAimSliderAtHalfTheRate) {
    touchSlider->SetValue(1.f);
    aimSlider->SetValue(4.f);
    player->IsArmed = true;
    player->IsAiming = true;
    Step();  // the late step records Aiming; the look step of the next frame uses it
    ASSERT_TRUE(rig->Aiming);
    const float before = rig->rotxtarget;
    Look(0, 0.1f);
    Step();
    EXPECT_NEAR(rig->rotxtarget - before, PitchStep(4, 50, 0.1f, 5), 1e-4f);

    player->IsAiming = false;
    Look(0, 0);
    Step();  // Aiming clears at this late step
    const float mid = rig->rotxtarget;
    Look(0, 0.1f);
    Step();
    EXPECT_NEAR(rig->rotxtarget - mid, PitchStep(1, 100, 0.1f, 5), 1e-4f);
}

TEST_F(LookTest, TheViewDoesNotTurnWhileDeadOrWithoutALevelManager) {
    Step();
    player->IsDead = true;
    Look(1, 1);
    Step(10);
    EXPECT_EQ(rig->rotY, 0.f);
    EXPECT_EQ(rig->rotxtarget, 0.f);

    player->IsDead = false;
    DestroyImmediate(game->gameObject());
    Step(10);
    EXPECT_EQ(rig->rotY, 0.f);
    EXPECT_EQ(rig->rotxtarget, 0.f);
}

TEST_F(LookTest, ShakeKicksThePitchAndTheLookStepEasesItBack) {
    struct Row {
        const char* name;
        bool shakeWhenShooting;
        float sensibility;
        float strength;
    };
    const Row rows[] = {
        {"default kick", true, 0.5f, 20.f},
        {"strong sensibility", true, 2.f, 3.f},
        {"negative strength kicks upward", true, 0.5f, -8.f},
        {"switched off", false, 0.5f, 20.f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        rig->CameraShakeWhenShooting = row.shakeWhenShooting;
        rig->CameraShakeSensibility = row.sensibility;
        Step();
        const float kick = row.shakeWhenShooting ? row.sensibility * row.strength : 0.f;
        rig->Shake(row.strength);
        EXPECT_NEAR(rig->rotX, kick, 1e-5f);
        EXPECT_EQ(rig->rotxtarget, 0.f);  // the target is not touched
        Step();
        EXPECT_NEAR(rig->rotX, kick * 0.4f, 1e-4f);
        Step(20);
        EXPECT_NEAR(rig->rotX, 0.f, 1e-3f);
        TearDown();
    }
}

TEST_F(LookTest, ShakeCanPushThePitchPastTheLimitForAFewFrames) {
    Look(0, -1.f);
    Step(120);
    ASSERT_NEAR(rig->rotX, 80.f, 1e-2f);
    rig->Shake(20);
    EXPECT_NEAR(rig->rotX, 90.f, 1e-2f);
    Step(15);
    EXPECT_NEAR(rig->rotX, 80.f, 1e-2f);
    EXPECT_EQ(rig->rotxtarget, 80.f);
}

TEST_F(LookTest, ShakeIsCallableByNameWithItsStrength) {
    Step();
    ASSERT_TRUE(InvokeMethod(rig, "Shake", MethodArg(6.f)));
    EXPECT_NEAR(rig->rotX, 3.f, 1e-5f);
}

}  // namespace
