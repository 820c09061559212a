// The on-screen controls fed by the UI event system: buttons, the stick, the look fields, two
// thumbs at once, and controls that disappear while held.
#include <gtest/gtest.h>

#include <cmath>

#include "game_input/TouchLayoutFixture.h"

namespace {

using engine::InputFeed;
using engine::Vector2;
using engine::Vector3;
using B = VelInput::Buttons;

class Controls : public test::TouchLayoutFixture {};

// One pointer that goes down and up within a single dispatch (a tap faster than a frame).
class TapSource final : public engine::PointerSource {
public:
    Vector2 at;
    bool armed = false;
    void Read(std::vector<engine::PointerState>& out) override {
        out.clear();
        if (!armed) return;
        armed = false;
        engine::PointerState s;
        s.id = 0, s.position = at, s.pressed = true, s.held = false, s.released = true;
        out.push_back(s);
    }
};

// Samples a button inside its frame step (the one-frame states are gone once the frame ends).
class ButtonProbe : public engine::Component {
public:
    ButtonVirtual* button = nullptr;
    std::string seen;
    void Update() override {
        seen += std::string(button->IsPressedDown ? "D" : "-") + (button->IsPressed ? "H" : "-") +
                (button->IsPressedUp ? "U" : "-") + " ";
    }
};

TEST_F(Controls, PressAndReleaseInOneFrameGiveOnlyTheRelease) {
    BuildLevel(true);
    auto* probe = Make("Probe")->AddComponent<ButtonProbe>();
    probe->button = buttons.at("JumpButton");
    TapSource tap;
    tap.at = Centre("JumpButton");
    tap.armed = true;
    engine::EventSystem::Get().SetPointerSource(&tap);
    Step();
    EXPECT_FALSE(VelInput::GetButtonDown(B::JumpButton));
    EXPECT_FALSE(VelInput::GetButton(B::JumpButton));
    EXPECT_TRUE(VelInput::GetButtonUp(B::JumpButton));
    Step();
    EXPECT_FALSE(VelInput::GetButtonUp(B::JumpButton));
    EXPECT_EQ(probe->seen, "--U --- ");
}

struct StickRow {
    const char* name;
    Vector2 point;     // where the finger is dragged, in stick units from the centre (1 = edge)
    Vector3 expected;  // _inputVector
};

TEST_F(Controls, StickMapsTheBackgroundOntoAUnitDiscAndCentresOnRelease) {
    const float d = std::sqrt(0.5f);
    const StickRow rows[] = {
        {"centre", {0, 0}, {0, 0, 0}},
        {"right edge", {1, 0}, {1, 0, 0}},
        {"bottom edge", {0, -1}, {0, 0, -1}},
        {"inside", {0.5f, 0.25f}, {0.5f, 0, 0.25f}},
        {"corner is limited to length 1", {1, 1}, {d, 0, d}},
        {"far outside the base still steers", {4, 0}, {1, 0, 0}},
        {"far outside on a diagonal", {-3, -3}, {-d, 0, -d}},
    };
    BuildLevel(true);
    for (const StickRow& row : rows) {
        SCOPED_TRACE(row.name);
        Down(1, StickPoint(0.1f, 0.1f));
        Step();
        EXPECT_TRUE(stick->IsPressed);
        Move(1, StickPoint(row.point.x, row.point.y));
        Step();
        EXPECT_NEAR(stick->InputVector().x, row.expected.x, 1e-4f);
        EXPECT_NEAR(stick->InputVector().z, row.expected.z, 1e-4f);
        EXPECT_FLOAT_EQ(stick->InputVector().y, 0.f);
        // The knob's travel is the deflection times the base's size times the travel fraction.
        const Vector2 knobAt = engine::RectTransform::Of(knob->gameObject())->anchoredPosition;
        EXPECT_NEAR(knobAt.x, row.expected.x * 300.f * 0.45f, 1e-2f);
        EXPECT_NEAR(knobAt.y, row.expected.z * 300.f * 0.45f, 1e-2f);
        Up(1, StickPoint(row.point.x, row.point.y));
        Step();
        EXPECT_FALSE(stick->IsPressed);
        EXPECT_EQ(stick->InputVector(), Vector3::zero());
        EXPECT_EQ(engine::RectTransform::Of(knob->gameObject())->anchoredPosition, Vector2::zero());
    }
}

TEST_F(Controls, StickOnOneAxisHandsTheOtherToTheDevice) {
    BuildLevel(true);
    InputFeed::VirtualAxis("Vertical", 0.4f);
    InputFeed::VirtualAxis("Horizontal", -0.2f);
    Down(1, StickPoint(0.6f, 0.f));
    Step();
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.4f, 1e-5f);
    // Horizontal: device -0.2 + stick 0.6; vertical: device 0.4 twice.
    EXPECT_NEAR(VelInput::GetAxis(VelInput::Axis::MoveHorizontal), 0.4f, 1e-4f);
    EXPECT_NEAR(VelInput::GetAxis(VelInput::Axis::MoveVertical), 0.8f, 1e-5f);
}

struct TwoThumbRow {
    const char* name;
    bool lookFingerFirst;  // which thumb came down first (and so has the lower finger id)
};

// One thumb on the stick, one on the look field; the stick thumb lifts, the look thumb goes on.
TEST_F(Controls, StickAndLookFieldTogetherAndTheLookFieldKeepsItsOwnFinger) {
    const TwoThumbRow rows[] = {{"look thumb first", true}, {"stick thumb first", false}};
    for (const TwoThumbRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rebuild(true);
        InputFeed::MouseMove({5, 5});  // somewhere far from both thumbs
        const Vector2 look0(1200, 700);
        const int stickFinger = 20, lookFinger = 21;
        if (row.lookFingerFirst) {
            Down(lookFinger, look0);
            Step();
            Down(stickFinger, StickPoint(0, 0));
        } else {
            Down(stickFinger, StickPoint(0, 0));
            Step();
            Down(lookFinger, look0);
        }
        Step();
        ASSERT_TRUE(lookField->Pressed);
        ASSERT_TRUE(stick->IsPressed);

        std::vector<float> rotH, rotV, moveH;
        auto frame = [&] {
            Step();
            rotH.push_back(VelInput::GetAxis(VelInput::Axis::RotateHorizontal));
            rotV.push_back(VelInput::GetAxis(VelInput::Axis::RotateVertical));
            moveH.push_back(VelInput::GetAxis(VelInput::Axis::MoveHorizontal));
        };
        Move(lookFinger, look0 + Vector2(30, 15));
        Move(stickFinger, StickPoint(0.5f, 0));
        frame();  // 0: the look field measures its movement after the gathering
        frame();  // 1: the movement reaches the facade: 30 / 5, 15 / 5
        Up(stickFinger, StickPoint(0.5f, 0));
        frame();  // 2: the stick is centred
        Move(lookFinger, look0 + Vector2(40, 15));
        frame();  // 3
        frame();  // 4: +10 px, not a jump to the mouse
        frame();  // 5
        EXPECT_EQ(rotH, (std::vector<float>{0, 6, 0, 0, 2, 0}));
        EXPECT_EQ(rotV, (std::vector<float>{0, 3, 0, 0, 0, 0}));
        EXPECT_NEAR(moveH[0], 0.5f, 1e-4f);
        EXPECT_NEAR(moveH[1], 0.5f, 1e-4f);
        EXPECT_FLOAT_EQ(moveH[2], 0.f);
        EXPECT_EQ(lookField->PointerOld, look0 + Vector2(40, 15));
    }
}

TEST_F(Controls, LookFieldPressedByTheMouseFollowsTheMouse) {
    BuildLevel(true);
    InputFeed::MouseMove({1000, 600});
    InputFeed::MouseButtonDown(0);
    Step();
    ASSERT_TRUE(lookField->Pressed);
    EXPECT_EQ(lookField->PointerId, -1);
    InputFeed::MouseMove({990, 620});
    Step(2);
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), -2.f);
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateVertical), 4.f);
    InputFeed::MouseButtonUp(0);
    Step(2);
    EXPECT_FALSE(lookField->Pressed);
    EXPECT_EQ(lookField->TouchDistance, Vector2::zero());
}

TEST_F(Controls, AThumbOnTheFireButtonFiresAndTurnsTheView) {
    BuildLevel(true);
    const Vector2 at = Centre("ShotButton");
    Down(1, at);
    Step();
    EXPECT_TRUE(VelInput::GetButtonDown(B::ShotButton));
    EXPECT_FALSE(lookField->Pressed);  // the full-screen field lies underneath
    Move(1, at + Vector2(-20, 5));
    Step(2);
    EXPECT_TRUE(VelInput::GetButton(B::ShotButton));
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), -4.f);
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateVertical), 1.f);
}

struct HiddenRow {
    const char* control;  // object name hidden while a thumb holds it
};

// A control hidden while held (a panel switch, the visibility step) lets go at once and never
// comes back with a stale state.
TEST_F(Controls, AControlHiddenWhileHeldIsReleased) {
    const HiddenRow rows[] = {{"ShotButton"}, {"JumpButton"}, {"Joystick"}, {"Touch"}};
    for (const HiddenRow& row : rows) {
        SCOPED_TRACE(row.control);
        Rebuild(true);
        const std::string name = row.control;
        const Vector2 at = name == "Touch" ? Vector2(1100, 800) : name == "Joystick" ? StickPoint(0, 0) : Centre(name);
        Down(1, at);
        Step();
        Move(1, at + Vector2(40, 40));
        Step(2);
        if (name == "Joystick") ASSERT_TRUE(stick->IsPressed);
        else if (name == "Touch") ASSERT_NE(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), 0.f);
        else ASSERT_TRUE(buttons.at(name)->IsPressed);

        Move(1, at + Vector2(60, 50));
        Step();  // the look field has just measured a movement
        objects.at(name)->SetActive(false);
        // Let go at once, not only at the event system's next dispatch.
        auto released = [&] {
            for (auto& [n, b] : buttons)
                EXPECT_FALSE(b->IsPressed || b->IsPressedVisual || b->IsPressedDown || b->IsPressedUp) << n;
            EXPECT_FALSE(stick->IsPressed);
            EXPECT_EQ(stick->InputVector(), Vector3::zero());
            EXPECT_EQ(engine::RectTransform::Of(knob->gameObject())->anchoredPosition, Vector2::zero());
            EXPECT_FALSE(lookField->Pressed);
            EXPECT_EQ(lookField->TouchDistance, Vector2::zero());
            EXPECT_FALSE(shotField->Pressed);
            EXPECT_EQ(shotField->TouchDistance, Vector2::zero());
        };
        released();
        Move(1, at + Vector2(80, 60));  // the thumb keeps moving
        for (int i = 0; i < 3; ++i) {
            Step();
            EXPECT_FALSE(VelInput::GetButton(B::ShotButton));
            EXPECT_FALSE(VelInput::GetButtonUp(B::ShotButton));
            EXPECT_FALSE(VelInput::GetButton(B::JumpButton));
            EXPECT_FALSE(VelInput::GetButtonUp(B::JumpButton));
            EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), 0.f);
            EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::MoveHorizontal), 0.f);
        }
        released();

        // Shown again, it answers a fresh press normally.
        objects.at(name)->SetActive(true);
        Up(1, at + Vector2(80, 60));
        Step(2);
        Down(2, at);
        Step();
        if (name == "Joystick") EXPECT_TRUE(stick->IsPressed);
        else if (name == "Touch") EXPECT_TRUE(lookField->Pressed);
        else EXPECT_TRUE(VelInput::GetButtonDown(name == "ShotButton" ? B::ShotButton : B::JumpButton));
        Up(2, at);
        Step(2);
    }
}

TEST_F(Controls, StickWithoutABackgroundSaysSoOnceAndIgnoresDrags) {
    BuildLevel(true);
    stick->BackgroundImage = nullptr;
    Down(1, StickPoint(0.5f, 0.5f));
    Step();
    Move(1, StickPoint(0.7f, 0.5f));
    Step();
    EXPECT_TRUE(stick->IsPressed);
    EXPECT_EQ(stick->InputVector(), Vector3::zero());
    int warnings = 0;
    for (const auto& line : log.Lines())
        if (line.text.find("JoystickVirtual on 'Canvas/Joystick'") != std::string::npos &&
            line.text.find("BackgroundImage") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
