// The facade's merge of touch controls and device inputs, its one-frame states and its
// failure cases.
#include <gtest/gtest.h>

#include "game_input/TouchLayoutFixture.h"

namespace {

using engine::InputFeed;
using B = VelInput::Buttons;

// "D", "H", "U" for the went-down, held and released states, "-" where false.
std::string States(B button) {
    // Each character comes from its own facade query, so combinations such as "DH-" for a first
    // frame show up as they are. The states belong to the latest frame step, so call this once
    // after each Step; two steps in a row would lose a down or up.
    return std::string(VelInput::GetButtonDown(button) ? "D" : "-") + (VelInput::GetButton(button) ? "H" : "-") +
           (VelInput::GetButtonUp(button) ? "U" : "-");
}

class Facade : public test::TouchLayoutFixture {};

// Ties one facade button to the device name in kDeviceMap and the layout object that feed it. Both
// names must match those tables exactly.
struct SourceRow {
    B button;
    const char* device;
    const char* touch;
    bool touchOnlyWhenMobile;  // fire and aim: the touch button on a touch level, else the device
};

// Pickup and enter-vehicle share the device button "Interact", so pressing it drives both at once.
// The direction and brake buttons have no row because they act through the axes and the jump
// button, which have their own tests.
const SourceRow kSources[] = {
    {B::ShotButton, "Fire1", "ShotButton", true},
    {B::AmingButton, "Fire2", "AimingButton", true},
    {B::JumpButton, "Jump", "JumpButton", false},
    {B::RunButton, "Run", "RightRunButton", false},
    {B::RollButton, "Roll", "RollButton", false},
    {B::CrouchButton, "Crouch", "CrouchButton", false},
    {B::ReloadButton, "Reload", "ReloadButton", false},
    {B::PickupButton, "Interact", "WeaponButton", false},
    {B::EnterVehicleButton, "Interact", "VehicleButton", false},
    {B::PreviousWeaponButton, "Previous", "PreviousWeaponButton", false},
    {B::NextWeaponButton, "Next", "NextWeaponButton", false},
};

// Runs every button through both level kinds and both sources, four frames each: press, hold,
// release, rest. A source that counts gives "DH- -H- --U ---", one that does not gives "--- ---
// --- ---", and the crouch button gives "D-- --- --- ---".
TEST_F(Facade, EachButtonMergesItsSourcesWithOneFrameDownAndUp) {
    // One level serves all the cases, so each must end at rest; the closing "---" frame checks
    // that before the next row presses anything.
    BuildLevel(false);
    for (bool mobile : {false, true}) {
        // Changing the state is enough to switch the level kind, because the read hook copies it
        // out of the fake level manager.
        level->state.IsMobile = mobile;
        for (bool byTouch : {false, true}) {
            for (const SourceRow& row : kSources) {
                SCOPED_TRACE(std::string(row.touch) + (mobile ? " mobile" : " desktop") + (byTouch ? " touch" : " device"));
                // For fire, a touch on desktop or a device press on mobile gives false. For jump
                // both sources count on either kind of level.
                const bool counts = !row.touchOnlyWhenMobile || byTouch == mobile;
                // At rest the crouch axis owns the held and released states: only went-down follows.
                const bool crouch = row.button == B::CrouchButton;
                const std::string held = counts && !crouch ? "H" : "-";
                const std::string expected = std::string(counts ? "D" : "-") + held + "- -" + held + "- --" +
                                             (counts && !crouch ? "U" : "-") + " ---";
                std::string seen;
                // Samples after every single step, since down and up last only one frame.
                auto frame = [&] {
                    Step();
                    seen += (seen.empty() ? "" : " ") + States(row.button);
                };
                if (byTouch) Press(1, row.touch); else InputFeed::VirtualButtonDown(row.device);
                frame();
                frame();
                if (byTouch) Lift(1, row.touch); else InputFeed::VirtualButtonUp(row.device);
                frame();
                frame();
                EXPECT_EQ(seen, expected);
            }
        }
    }
}

// Inputs and expected sums for one frame. The stick vector's x is the horizontal part and its z
// the vertical one.
struct AxisRow {
    const char* name;
    float deviceH, deviceV;
    engine::Vector3 stickVector;
    std::vector<std::string> held;  // touch buttons held
    float expectH, expectV;
};

// A stick axis at zero reports the device value, which the facade then adds to the device again:
// 0.3 becomes 0.6. Once deflected it reports itself: 0.3 + 0.5 = 0.8. Each axis decides this
// alone, so with the stick at z 0.3 and the device at 0.2 horizontally the result is still 0.4.
// Sums are limited to -1..1, and a held direction button then replaces the sum with a full 1 or
// -1.
TEST_F(Facade, MovementAxesAddDeviceAndStickThenButtonsOverride) {
    const AxisRow rows[] = {
        {"centred stick adds the device value twice", 0.3f, 0.f, {0, 0, 0}, {}, 0.6f, 0.f},
        {"deflected stick adds to the device", 0.3f, 0.f, {0.5f, 0, 0}, {}, 0.8f, 0.f},
        {"sum clamps high", 0.8f, 0.f, {0.5f, 0, 0}, {}, 1.f, 0.f},
        {"sum clamps low", -0.8f, 0.f, {-0.6f, 0, 0}, {}, -1.f, 0.f},
        {"stick on one axis falls back on the other", 0.f, 0.4f, {0.7f, 0, 0}, {}, 0.7f, 0.8f},
        {"forward and back: back wins", 0.f, 0.5f, {0, 0, 0}, {"ForwardButton", "BackButton"}, 0.f, -1.f},
        {"right and left: left wins", 0.5f, 0.f, {0, 0, 0}, {"RightButton", "LeftButton"}, -1.f, 0.f},
        {"forward overrides the device", 0.2f, -0.9f, {0, 0, 0.3f}, {"ForwardButton"}, 0.4f, 1.f},
        {"right overrides the stick", -0.2f, 0.f, {-0.9f, 0, 0}, {"RightButton"}, 1.f, 0.f},
    };
    BuildLevel(true);
    for (const AxisRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Virtual axes keep their value between rows, so both are written every time, zeros
        // included.
        InputFeed::VirtualAxis("Horizontal", row.deviceH);
        InputFeed::VirtualAxis("Vertical", row.deviceV);
        // Set directly, without a finger, so that the row's exact vector reaches the facade.
        stick->_inputVector = row.stickVector;
        // Clears what the previous row held before this row's buttons are set; no pointer events
        // arrive here to do it.
        for (auto& [name, b] : buttons) b->IsPressed = false;
        for (const std::string& name : row.held) buttons.at(name)->IsPressed = true;
        Step();
        EXPECT_NEAR(VelInput::GetAxis(VelInput::Axis::MoveHorizontal), row.expectH, 1e-5f);
        EXPECT_NEAR(VelInput::GetAxis(VelInput::Axis::MoveVertical), row.expectV, 1e-5f);
    }
}

// The brake feeds only the held state of jump. Code that waits for a jump press or release
// therefore sees neither when the brake goes down or comes up.
TEST_F(Facade, BrakeButtonHoldsJumpButNeverPressesIt) {
    BuildLevel(true);
    std::string seen;
    Press(1, "BrakeButton");
    for (int i = 0; i < 3; ++i) Step(), seen += States(B::JumpButton) + " ";
    Lift(1, "BrakeButton");
    for (int i = 0; i < 2; ++i) Step(), seen += States(B::JumpButton) + " ";
    EXPECT_EQ(seen, "-H- -H- -H- --- --- ");
}

struct CrouchRow {
    float axis;
    bool deviceHeld, touchHeld;
    bool expectHeld, expectUp;
};

// With the axis at -1 crouch is held, unless the device or touch button is down, which cancels it.
// At 1 or 0.95 it reads released whatever the buttons do, while -0.5 is not far enough for held.
// Released is a level here, not a one-frame event: it is still true on the second frame after the
// axis was set.
TEST_F(Facade, CrouchAxisDecidesHeldAndReleased) {
    const CrouchRow rows[] = {
        {0.f, false, false, false, false},  {0.f, true, false, false, false},  {0.f, false, true, false, false},
        {-1.f, false, false, true, false},  {-1.f, true, false, false, false}, {-1.f, false, true, false, false},
        {-0.5f, false, false, false, false}, {1.f, false, false, false, true},  {1.f, true, true, false, true},
        {0.95f, false, false, false, true},
    };
    BuildLevel(false);
    for (const CrouchRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "axis " << row.axis << " device " << row.deviceHeld << " touch " << row.touchHeld);
        InputFeed::VirtualAxis("Crouch", row.axis);
        if (row.deviceHeld) InputFeed::VirtualButtonDown("Crouch");
        // Assigned in every row, so a false also clears the previous row's touch.
        buttons.at("CrouchButton")->IsPressed = row.touchHeld;
        Step(2);  // past the device button's went-down frame
        EXPECT_EQ(VelInput::GetButton(B::CrouchButton), row.expectHeld);
        EXPECT_EQ(VelInput::GetButtonUp(B::CrouchButton), row.expectUp);
        // The device button must come up and its release frame pass before the next row, or that
        // row would start with leftover state.
        if (row.deviceHeld) InputFeed::VirtualButtonUp("Crouch");
        Step(2);
    }
}

// An axis at -1 would mean held on its own, but the pressed button cancels that, so the second
// frame shows nothing at all.
TEST_F(Facade, CrouchDownFollowsTheButtonWhateverTheAxis) {
    BuildLevel(false);
    InputFeed::VirtualAxis("Crouch", -1.f);
    InputFeed::VirtualButtonDown("Crouch");
    Step();
    EXPECT_EQ(States(B::CrouchButton), "D--");  // held is the axis's, and the button is down
    Step();
    EXPECT_EQ(States(B::CrouchButton), "---");
}

// Records, inside its frame step, what the facade says about the jump button.
class JumpProbe : public engine::Component {
public:
    std::string seen;
    void Update() override { seen += States(B::JumpButton) + " "; }
};

TEST_F(Facade, AReaderAnywhereInSceneOrderSeesEachEventInExactlyOneFrame) {
    // The reader comes first in scene order; the gathering still runs before it.
    auto* probe = Make("Probe")->AddComponent<JumpProbe>();
    // Built after the probe, which puts the gathering component later in the scene than its
    // reader.
    BuildLevel(false);
    InputFeed::VirtualButtonDown("Jump");
    Step(3);
    InputFeed::VirtualButtonUp("Jump");
    Step(2);
    // Both events are queued before one step, yet the reader gets "DH-" and then "--U", so a quick
    // tap is not lost.
    Press(1, "JumpButton");
    Lift(1, "JumpButton");  // the input state holds the lift back one frame
    Step(3);
    EXPECT_EQ(probe->seen, "DH- -H- -H- --U --- DH- --U --- ");
}

// The first queries run with no gathering component in the scene. That failed lookup must not
// stick: once the level is built, the same still-held jump has to be seen.
TEST_F(Facade, WithoutTheGatheringEveryQueryIsZeroAndItIsFoundOnceThere) {
    InputFeed::VirtualButtonDown("Jump");
    InputFeed::VirtualAxis("Horizontal", 0.5f);
    Step();
    EXPECT_FALSE(VelInput::GetButton(B::JumpButton));
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::MoveHorizontal), 0.f);

    BuildLevel(false);
    Step();
    EXPECT_TRUE(VelInput::GetButton(B::JumpButton));
    EXPECT_EQ(VelInput::InputButtons.get(), system);

    // A new scene: the old component is gone and the next query finds the new one.
    scene = engine::SceneManager::CreateEmptyScene("next");
    // These maps point at objects of the scene just replaced, so they are emptied before the new
    // layout fills them.
    objects.clear(), buttons.clear();
    BuildLevel(false);
    Step();
    EXPECT_TRUE(VelInput::GetButton(B::JumpButton));
    EXPECT_EQ(VelInput::InputButtons.get(), system);
}

// Every device button is down and the mouse axis is moving, so an out-of-range value that fell
// through to a real input would read as non-zero.
TEST_F(Facade, ValuesOutsideTheEnumerationsReadZero) {
    BuildLevel(false);
    for (const char* b : {"Fire1", "Fire2", "Jump", "Run", "Roll", "Crouch", "Reload", "Interact", "Next", "Previous"})
        InputFeed::VirtualButtonDown(b);
    InputFeed::VirtualAxis("Mouse X", 3.f);
    Step();
    // Shows that the presses arrived; without it the zero checks below would pass on dead input.
    ASSERT_TRUE(VelInput::GetButtonDown(B::NextWeaponButton));
    for (int v : {-1, 11, 1000}) {
        EXPECT_FALSE(VelInput::GetButton(static_cast<B>(v))) << v;
        EXPECT_FALSE(VelInput::GetButtonDown(static_cast<B>(v))) << v;
        EXPECT_FALSE(VelInput::GetButtonUp(static_cast<B>(v))) << v;
    }
    EXPECT_FLOAT_EQ(VelInput::GetAxis(static_cast<VelInput::Axis>(4)), 0.f);
    EXPECT_NE(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), 0.f);
}

// Each control is looked up separately, so leaving out three must not stop the others from being
// found or their device inputs from working.
TEST_F(Facade, MissingControlsCountAsNeverPressed) {
    BuildLevel(true, {"Touch", "Joystick", "JumpButton"});
    EXPECT_FALSE(system->Touchfield);
    EXPECT_FALSE(system->MovementJoystick);
    EXPECT_FALSE(system->JumpButton);
    EXPECT_TRUE(system->ShotButtonTouchfield);  // the other lookups still happen
    EXPECT_TRUE(system->BrakeButton);
    InputFeed::VirtualAxis("Horizontal", 0.3f);
    InputFeed::VirtualButtonDown("Jump");
    Step();
    // Without the stick the device axis counts once.
    EXPECT_NEAR(VelInput::GetAxis(VelInput::Axis::MoveHorizontal), 0.3f, 1e-5f);
    EXPECT_EQ(States(B::JumpButton), "DH-");
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), 0.f);
}

TEST_F(Facade, WithoutALevelManagerTheDeviceDrivesFireAndLook) {
    // Has to come before BuildLevel, because the gathering does its lookups as it wakes. TearDown
    // puts the saved hook back.
    VelInputSystem::FindLevelManager = nullptr;
    BuildLevel(true);
    EXPECT_FALSE(system->Game);
    InputFeed::VirtualButtonDown("Fire1");
    InputFeed::VirtualAxis("Mouse X", 2.f);
    // Ignored although the fake level is marked mobile: with no manager found, aim listens to the
    // device only.
    Press(1, "AimingButton");
    Step();
    EXPECT_EQ(States(B::ShotButton), "DH-");
    EXPECT_EQ(States(B::AmingButton), "---");
    EXPECT_FLOAT_EQ(VelInput::GetAxis(VelInput::Axis::RotateHorizontal), 2.f);
}

}  // namespace
