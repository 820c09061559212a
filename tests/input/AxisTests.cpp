/*
 * Feeds made-up key, stick, mouse and virtual-axis events and checks the axis values that game
 * code would read inside each frame. Most tests go through Run, which hangs a reader on the
 * fixture's probe, steps the frames and hands back a smoothed and a raw value per frame. Events
 * must be fed before the step that should see them, and held controls carry over from one Run to
 * the next within a test. The expected numbers rest on the axis settings of the fixture's input
 * map, such as sensitivity, gravity and dead zone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "input/InputTestSupport.h"

namespace {

using engine::GamepadAxis;
using engine::Input;
using engine::InputFeed;
using engine::KeyCode;

class Axes : public test::InputFixture {
protected:
    // Runs frames at 60 fps and returns GetAxis / GetAxisRaw of one axis as seen in each frame.
    std::vector<std::pair<float, float>> Run(const char* axis, int frames) {
        std::vector<std::pair<float, float>> out;
        probe->sample = [&] { out.emplace_back(Input::GetAxis(axis), Input::GetAxisRaw(axis)); };
        Step(frames);
        // The lambda refers to the local vector, so it is detached before returning; a later Step
        // would otherwise write to a vector that may be gone.
        probe->sample = nullptr;
        return out;
    }
    // Seconds per frame. It has to match the fixture's frame time, because the expected ramps are
    // worked out from it.
    static constexpr float dt = 1.f / 60.f;
};

TEST_F(Axes, KeysRampAtSensitivityAndFallAtGravity) {
    InputFeed::KeyDown(KeyCode::D);
    auto rise = Run("Horizontal", 25);
    // Sensitivity 3 per second: n frames in, 3n/60, until it reaches 1 at frame 20.
    for (int n = 1; n <= 25; ++n) {
        // Frame 1 expects 0.05 and frame 10 expects 0.5; frames 21 to 25 check that the ramp stops
        // at 1.
        EXPECT_NEAR(rise[n - 1].first, std::min(1.f, 3.f * dt * n), 1e-5f) << "frame " << n;
        // The raw value skips the ramp and is full from the first frame.
        EXPECT_EQ(rise[n - 1].second, 1.f);
    }
    InputFeed::KeyUp(KeyCode::D);
    auto fall = Run("Horizontal", 25);
    for (int n = 1; n <= 25; ++n) {
        // The fall starts from the full 1 reached above: 0.95 in frame 1, 0 in frame 20, and no
        // swing below zero after that.
        EXPECT_NEAR(fall[n - 1].first, std::max(0.f, 1.f - 3.f * dt * n), 1e-5f) << "frame " << n;
        EXPECT_EQ(fall[n - 1].second, 0.f);
    }
}

TEST_F(Axes, SnapJumpsToZeroWhenTheOtherWayIsPressed) {
    InputFeed::KeyDown(KeyCode::D);
    // Thirty frames are more than the twenty a full ramp needs, so the turn starts from 1.
    Run("Horizontal", 30);
    InputFeed::KeyUp(KeyCode::D);
    InputFeed::KeyDown(KeyCode::A);
    auto turn = Run("Horizontal", 2);
    // Snap drops the old 1 and ramps from zero within the same frame, giving -0.05. Without it the
    // value would still be positive here.
    EXPECT_NEAR(turn[0].first, -3.f * dt, 1e-5f);
    EXPECT_NEAR(turn[1].first, -6.f * dt, 1e-5f);
    EXPECT_EQ(turn[0].second, -1.f);
}

TEST_F(Axes, WithoutSnapTheValueTravelsBackThroughZero) {
    // "Slow": sensitivity 1.5, gravity 6, dead 0.1, no snap.
    InputFeed::KeyDown(KeyCode::W);
    // At 1.5 / 60 = 0.025 a frame the axis needs 40 frames to fill, so 60 surely reach the top.
    auto rise = Run("Slow", 60);
    EXPECT_EQ(rise[2].first, 0.f) << "below the dead zone reads 0";  // 0.075
    // The dead zone of a key axis hides small values but does not stretch the rest: frame 5 reads
    // the plain 0.125.
    EXPECT_NEAR(rise[4].first, 1.5f * dt * 5, 1e-5f);                // 0.125
    EXPECT_NEAR(rise[59].first, 1.f, 1e-5f);
    InputFeed::KeyUp(KeyCode::W);
    InputFeed::KeyDown(KeyCode::S);
    // Expected are 0.975 and 0.95, steps of 0.025. Falling at gravity would take 0.1 a frame and
    // give 0.9 and 0.8.
    auto back = Run("Slow", 2);
    // Pressing the other way moves at the sensitivity, from where the value was.
    EXPECT_NEAR(back[0].first, 1.f - 1.5f * dt, 1e-5f);
    EXPECT_NEAR(back[1].first, 1.f - 3.f * dt, 1e-5f);
}

TEST_F(Axes, BothKeysHeldCancel) {
    InputFeed::KeyDown(KeyCode::D);
    InputFeed::KeyDown(KeyCode::A);
    auto v = Run("Horizontal", 3);
    EXPECT_EQ(v[2].first, 0.f);
    EXPECT_EQ(v[2].second, 0.f);
}

TEST_F(Axes, StickDeadZoneIsCutOutAndTheRestStretched) {
    // One stick value goes to both axes. Horizontal's row of 0.595 fits a dead zone of 0.19:
    // (0.595 - 0.19) / 0.81 = 0.5. The value at the edge itself still reads 0, and full deflection
    // still reaches 1.
    struct Row {
        float stick, horizontal, vertical;
    } rows[] = {
        {0.1f, 0.f, 0.f},
        {0.19f, 0.f, -0.f},
        {0.595f, 0.5f, -(0.595f - 0.2f) / 0.8f},  // Vertical: dead 0.2, inverted
        {1.f, 1.f, -1.f},
        {-1.f, -1.f, 1.f},
    };
    InputFeed::GamepadConnected(0);
    for (const Row& r : rows) {
        InputFeed::GamepadAxisMoved(0, GamepadAxis::LeftX, r.stick);
        InputFeed::GamepadAxisMoved(0, GamepadAxis::LeftY, r.stick);
        auto h = Run("Horizontal", 1);
        EXPECT_NEAR(h[0].first, r.horizontal, 1e-5f) << r.stick;
        EXPECT_NEAR(h[0].second, r.horizontal, 1e-5f) << r.stick;
        // This is a later frame than the Horizontal read, so the stick position must persist
        // without being fed again.
        auto v = Run("Vertical", 1);
        EXPECT_NEAR(v[0].first, r.vertical, 1e-5f) << r.stick;
    }
}

TEST_F(Axes, TheLargestSourceWinsAndPadsCombine) {
    InputFeed::GamepadConnected(0);
    InputFeed::GamepadConnected(1);
    InputFeed::GamepadAxisMoved(0, GamepadAxis::LeftX, 0.595f);  // 0.5 after the dead zone
    // After the dead zone this is only about -0.136, so it loses to the other pad by size,
    // whatever its sign.
    InputFeed::GamepadAxisMoved(1, GamepadAxis::LeftX, -0.3f);
    InputFeed::KeyDown(KeyCode::A);
    auto v = Run("Horizontal", 3);
    // Keys ramp -0.05, -0.1, -0.15; the stronger pad (0.5) wins over both.
    EXPECT_NEAR(v[2].first, 0.5f, 1e-5f);
    EXPECT_EQ(v[2].second, -1.f) << "raw: the keys' -1 is the largest";
    EXPECT_EQ(Input::gamepadCount(), 2);
}

TEST_F(Axes, MouseMotionAndWheelAreThisFramesMovement) {
    InputFeed::MouseMove({100, 100});
    // This frame uses up the first move, so the next movement is counted from {100, 100}.
    Run("Mouse X", 1);
    InputFeed::MouseMove({130, 90});
    // Moves within one frame add up: 30 + 20 = 50 across and -10 - 10 = -20 down, while the
    // position is simply the last one fed.
    InputFeed::MouseMove({150, 80});
    InputFeed::MouseWheel({0, 2});
    float x = 0, y = 0, wheel = 0;
    engine::Vector2 pos;
    probe->sample = [&] {
        x = Input::GetAxis("Mouse X");
        y = Input::GetAxis("Mouse Y");
        wheel = Input::GetAxis("Mouse ScrollWheel");
        pos = Input::mousePosition();
    };
    Step();
    EXPECT_NEAR(x, 5.f, 1e-5f);     // 50 px * 0.1
    EXPECT_NEAR(y, -2.f, 1e-5f);    // -20 px * 0.1
    EXPECT_NEAR(wheel, 0.2f, 1e-5f);
    EXPECT_EQ(pos.x, 150.f);
    EXPECT_EQ(pos.y, 80.f);
    Step();  // no movement
    EXPECT_EQ(x, 0.f);
    EXPECT_EQ(wheel, 0.f);
    // Relative motion (a captured mouse) counts even when the position stays.
    InputFeed::MouseMove({150, 80}, {-10, 4});
    Step();
    // The position did not change, so only the relative argument can give this: -10 * 0.1.
    EXPECT_NEAR(x, -1.f, 1e-5f);
    EXPECT_NEAR(y, 0.4f, 1e-5f);
}

TEST_F(Axes, VirtualAxisHoldsItsValueUntilSetAgain) {
    InputFeed::VirtualAxis("Horizontal", -0.4f);
    auto v = Run("Horizontal", 3);
    // Compared exactly: a virtual axis is neither ramped nor cut by a dead zone.
    EXPECT_EQ(v[0].first, -0.4f);
    EXPECT_EQ(v[2].first, -0.4f);
    InputFeed::VirtualAxis("Horizontal", 0);
    EXPECT_EQ(Run("Horizontal", 1)[0].first, 0.f);
}

}  // namespace
