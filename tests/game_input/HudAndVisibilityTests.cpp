// The button visibility step on touch levels, and the decorator that swells pressed controls.
#include <gtest/gtest.h>

#include "game_input/TouchLayoutFixture.h"

namespace {

using engine::Vector3;

class Visibility : public test::TouchLayoutFixture {};

// Player flags for one frame and the activity they should lead to. The starting activity matters
// because some flags only keep what was there: punches leave fire as it was, shown or hidden, and
// driving does the same for the enter button, even with a vehicle to enter.
struct VisibilityRow {
    const char* name;
    VelInputLevel level;
    bool startActive;  // the five managed buttons before the frame
    // Expected activity of WeaponButton, ReloadButton, AimingButton, ShotButton, VehicleButton.
    bool weapon, reload, aiming, shot, vehicle;
};

// Fields: IsMobile, HasPlayer, ToPickupWeapon, IsArmed, EnabledPunchAttacks, IsDriving, ToEnterVehicle.
const VisibilityRow kVisibility[] = {
    {"desktop leaves the layout alone", {false, true, false, false, false, false, false}, true, true, true, true, true, true},
    {"no player leaves the layout alone", {true, false, false, false, false, false, false}, true, true, true, true, true, true},
    {"unarmed without punches hides fire", {true, true, false, false, false, false, false}, true, false, false, false, false, false},
    {"armed shows reload, aim and fire", {true, true, false, true, false, false, false}, false, false, true, true, true, false},
    {"punches keep fire shown", {true, true, false, false, true, false, false}, true, false, false, false, true, false},
    {"punches keep fire hidden", {true, true, false, false, true, false, false}, false, false, false, false, false, false},
    {"a weapon to pick up shows pickup", {true, true, true, false, false, false, false}, false, true, false, false, false, false},
    {"a vehicle to enter shows enter", {true, true, false, false, false, false, true}, false, false, false, false, false, true},
    {"driving keeps enter shown", {true, true, false, false, false, true, false}, true, false, false, false, false, true},
    {"driving keeps enter hidden", {true, true, false, false, false, true, true}, false, false, false, false, false, false},
};

// Each row starts from a rebuilt level, sets all five buttons to the same activity and runs one
// frame. A button that ends up different was switched by the step, and one that stays the same was
// either left alone or set to that value.
TEST_F(Visibility, ButtonsFollowThePlayersFlagsOnTouchLevels) {
    const char* managed[] = {"WeaponButton", "ReloadButton", "AimingButton", "ShotButton", "VehicleButton"};
    for (const VisibilityRow& row : kVisibility) {
        SCOPED_TRACE(row.name);
        Rebuild(row.level.IsMobile);
        // Done after the build, so the gathering has already found the buttons while they were
        // active and can show them again.
        for (const char* n : managed) objects.at(n)->SetActive(row.startActive);
        // Replaces the whole state, since the build sets only the mobile flag.
        level->state = row.level;
        Step();
        const bool expected[] = {row.weapon, row.reload, row.aiming, row.shot, row.vehicle};
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(objects.at(managed[i])->activeSelf(), expected[i]) << managed[i];
        // Buttons the step does not manage are never touched.
        EXPECT_TRUE(objects.at("JumpButton")->activeSelf());
    }
}

// The finger is never lifted here. Disarming hides the button, and that must end the hold without
// a release event, so the facade reports neither held nor released afterwards.
TEST_F(Visibility, LosingTheWeaponWhileFiringReleasesFire) {
    BuildLevel(true);
    level->state = {true, true, false, true, false, false, false};
    Press(1, "ShotButton");
    Step(2);
    // Fire must really be held first, or the later checks would prove nothing.
    ASSERT_TRUE(VelInput::GetButton(VelInput::Buttons::ShotButton));
    level->state.IsArmed = false;
    Step();  // this gathering still saw the held button; the visibility step then hides it
    EXPECT_FALSE(objects.at("ShotButton")->activeSelf());
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_FALSE(VelInput::GetButton(VelInput::Buttons::ShotButton));
        EXPECT_FALSE(VelInput::GetButtonUp(VelInput::Buttons::ShotButton));
    }
}

class Hud : public test::TouchLayoutFixture {
protected:
    // Call after the level is built, since it takes the stick and images from the layout, and
    // before the first step, when the decorator's start-up runs. Without the run button its field
    // stays unset, which one group of cases relies on.
    MobileHUDAnimation* AddDecorator(bool withRunButton) {
        auto* hud = canvas->AddComponent<MobileHUDAnimation>();
        hud->Joystick = stick;
        hud->PickupButton = objects.at("WeaponButton")->GetComponent<engine::Image>();
        if (withRunButton) hud->RunButtonRight = objects.at("RightRunButton")->GetComponent<engine::Image>();
        return hud;
    }
    // Reading x is enough because the tests scale all three axes alike.
    float ScaleOf(const std::string& name) { return objects.at(name)->transform()->localScale().x; }
};

struct HudRow {
    const char* name;
    const char* control;
    bool pressed;
    bool withRunButton;
    float timeScale;
    float startScale;
    float expected;  // after one frame of 1/60 s
};

// The swollen size is 1.15, so a pressed control goes from 1 to 1 + 0.15 x 0.05 = 1.0075 in one
// frame, and a released one from 1.15 to 1.1425. Leaving out the run button stops released buttons
// from shrinking, but not the stick.
TEST_F(Hud, PressedControlsSwellAndReleasedOnesShrinkBack) {
    // One frame closes 3 x 1/60 = 5 % of the gap.
    const HudRow rows[] = {
        {"pressed button swells", "JumpButton", true, true, 1.f, 1.f, 1.f + 0.15f * 0.05f},
        {"swelling runs on real time in a pause", "JumpButton", true, true, 0.f, 1.f, 1.f + 0.15f * 0.05f},
        {"pickup button never swells", "WeaponButton", true, true, 1.f, 1.f, 1.f},
        {"released button shrinks back", "JumpButton", false, true, 1.f, 1.15f, 1.15f - 0.15f * 0.05f},
        {"no run button: released stays", "JumpButton", false, false, 1.f, 1.15f, 1.15f},
        {"held stick swells", "Joystick", true, false, 1.f, 1.f, 1.f + 0.15f * 0.05f},
        {"free stick shrinks back", "Joystick", false, false, 1.f, 1.15f, 1.15f - 0.15f * 0.05f},
    };
    for (const HudRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rebuild(true);
        AddDecorator(row.withRunButton);
        const float s = row.startScale;
        // Places the control at the start of its path, so that the single step measures exactly
        // one frame of movement.
        objects.at(row.control)->transform()->SetLocalScale(Vector3(s, s, s));
        // With a scale of 0 the game clock stands still, yet the swelling must go on at the same
        // rate.
        engine::Time::SetTimeScale(row.timeScale);
        // The press is dispatched and animated within the same step, so the first 5 % is already
        // visible. Rows for released controls send no finger at all.
        if (row.pressed) Down(1, std::string(row.control) == "Joystick" ? StickPoint(0, 0) : Centre(row.control));
        Step();
        EXPECT_NEAR(ScaleOf(row.control), row.expected, 1e-5f);
        // The time scale is global, so it is put back before anything else runs.
        engine::Time::SetTimeScale(1.f);
    }
}

// Start-up collects the buttons under the canvas during the first step, so the hidden button and
// the one without an image must both be in place before it.
TEST_F(Hud, StartFillsTheButtonsBelowItAndSkipsEntriesWithoutImages) {
    BuildLevel(true);
    objects.at("BrakeButton")->SetActive(false);
    auto* bare = Make("Bare", canvas->transform())->AddComponent<ButtonVirtual>();
    auto* hud = AddDecorator(true);
    // 16 named buttons, less the hidden one, plus the bare one, gives 16 entries.
    Step();
    // Active buttons only, and one image slot per button.
    EXPECT_EQ(hud->MobileButtons.size(), test::kButtonNames.size() - 1 + 1);  // less the hidden one, plus the bare one
    // The two lists are read by the same index. A button without an image therefore keeps an empty
    // slot; dropping it would pair later buttons with the wrong images.
    ASSERT_EQ(hud->ImageButtons.size(), hud->MobileButtons.size());
    for (size_t i = 0; i < hud->MobileButtons.size(); ++i) {
        ButtonVirtual* b = hud->MobileButtons[i].get();
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b->gameObject()->name(), "BrakeButton");
        EXPECT_EQ(hud->ImageButtons[i].get(), b == bare ? nullptr : b->GetComponent<engine::Image>());
    }
    EXPECT_EQ(hud->_joystickimage.get(), stick->GetComponent<engine::Image>());
    // Marks the bare button as pressed so that the following frames reach its empty image slot.
    bare->IsPressedVisual = true;  // no image: nothing to scale, nothing breaks
    Step(3);
}

}  // namespace
