/*
 * Collects one frame of player input into plain fields, merging device buttons and axes with the
 * touch controls. Awake finds the level manager through a hook and the controls by object name or
 * type; after that, Update takes a level snapshot, gathers buttons, then axes, and on a touch
 * level shows or hides buttons. The order matters because the axis step overwrites some button
 * states. Two tables drive the work: kRows ties each set of states to its sources, and
 * kNamedButtons ties scene object names to fields.
 */
#include "game/input/VelInputSystem.h"

#include <algorithm>
#include <array>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

using namespace engine;

// The strings registered here name the fields for reflection and repeat the member names, so
// renaming a member means deciding whether its string changes too.
BRAWLER_COMPONENT(VelInputSystem, Component) {
    // Gathers before any reader's frame step.
    r.ExecutionOrder(-1000);
    r.Field("Game", &VelInputSystem::Game);
    r.Field("MoveHorizontal", &VelInputSystem::MoveHorizontal);
    r.Field("MoveVertical", &VelInputSystem::MoveVertical);
    r.Field("RotateHorizontal", &VelInputSystem::RotateHorizontal);
    r.Field("RotateVertical", &VelInputSystem::RotateVertical);
    r.Field("MovementJoystick", &VelInputSystem::MovementJoystick);
    r.Field("Touchfield", &VelInputSystem::Touchfield);
    r.Field("ShotButtonTouchfield", &VelInputSystem::ShotButtonTouchfield);
    r.Field("ShotButton", &VelInputSystem::ShotButton);
    r.Field("AimingButton", &VelInputSystem::AimingButton);
    r.Field("ReloadButton", &VelInputSystem::ReloadButton);
    r.Field("RunButtonRight", &VelInputSystem::RunButtonRight);
    r.Field("JumpButton", &VelInputSystem::JumpButton);
    r.Field("CrouchButton", &VelInputSystem::CrouchButton);
    r.Field("RollButton", &VelInputSystem::RollButton);
    r.Field("PickWeaponButton", &VelInputSystem::PickWeaponButton);
    r.Field("EnterVehicleButton", &VelInputSystem::EnterVehicleButton);
    r.Field("NextWeaponButton", &VelInputSystem::NextWeaponButton);
    r.Field("PreviousWeaponButton", &VelInputSystem::PreviousWeaponButton);
    r.Field("RightButton", &VelInputSystem::RightButton);
    r.Field("LeftButton", &VelInputSystem::LeftButton);
    r.Field("ForwardButton", &VelInputSystem::ForwardButton);
    r.Field("BackButton", &VelInputSystem::BackButton);
    r.Field("BrakeButton", &VelInputSystem::BrakeButton);
    r.Field("PressedShooting", &VelInputSystem::PressedShooting);
    r.Field("PressedAiming", &VelInputSystem::PressedAiming);
    r.Field("PressedReload", &VelInputSystem::PressedReload);
    r.Field("PressedRun", &VelInputSystem::PressedRun);
    r.Field("PressedJump", &VelInputSystem::PressedJump);
    r.Field("PressedCrouch", &VelInputSystem::PressedCrouch);
    r.Field("PressedRoll", &VelInputSystem::PressedRoll);
    r.Field("PressedPickupWeapon", &VelInputSystem::PressedPickupWeapon);
    r.Field("PressedEnterVehicle", &VelInputSystem::PressedEnterVehicle);
    r.Field("PressedNextWeapon", &VelInputSystem::PressedNextWeapon);
    r.Field("PressedPreviousWeapon", &VelInputSystem::PressedPreviousWeapon);
    r.Field("PressedShootingDown", &VelInputSystem::PressedShootingDown);
    r.Field("PressedAimingDown", &VelInputSystem::PressedAimingDown);
    r.Field("PressedReloadDown", &VelInputSystem::PressedReloadDown);
    r.Field("PressedRunDown", &VelInputSystem::PressedRunDown);
    r.Field("PressedJumpDown", &VelInputSystem::PressedJumpDown);
    r.Field("PressedCrouchDown", &VelInputSystem::PressedCrouchDown);
    r.Field("PressedRollDown", &VelInputSystem::PressedRollDown);
    r.Field("PressedPickupWeaponDown", &VelInputSystem::PressedPickupWeaponDown);
    r.Field("PressedEnterVehicleDown", &VelInputSystem::PressedEnterVehicleDown);
    r.Field("PressedNextWeaponDown", &VelInputSystem::PressedNextWeaponDown);
    r.Field("PressedPreviousWeaponDown", &VelInputSystem::PressedPreviousWeaponDown);
    r.Field("PressedShootingUp", &VelInputSystem::PressedShootingUp);
    r.Field("PressedAimingUp", &VelInputSystem::PressedAimingUp);
    r.Field("PressedReloadUp", &VelInputSystem::PressedReloadUp);
    r.Field("PressedRunUp", &VelInputSystem::PressedRunUp);
    r.Field("PressedJumpUp", &VelInputSystem::PressedJumpUp);
    r.Field("PressedCrouchUp", &VelInputSystem::PressedCrouchUp);
    r.Field("PressedRollUp", &VelInputSystem::PressedRollUp);
    r.Field("PressedPickupWeaponUp", &VelInputSystem::PressedPickupWeaponUp);
    r.Field("PressedEnterVehicleUp", &VelInputSystem::PressedEnterVehicleUp);
    r.Field("PressedNextWeaponUp", &VelInputSystem::PressedNextWeaponUp);
    r.Field("PressedPreviousWeaponUp", &VelInputSystem::PressedPreviousWeaponUp);
}

namespace {

using ButtonField = Ref<ButtonVirtual> VelInputSystem::*;
using StateField = bool VelInputSystem::*;

// One facade button in gathering order: its three gathered states, the device button behind it,
// the touch button, and whether the touch button counts only on a touch level (fire and aim,
// which a desktop takes from the mouse).
struct GatherRow {
    // Member pointers let the three gathering loops assign through a row, so a further button
    // needs a new row here and no new branch in the loops.
    StateField held, down, up;
    const char* device;
    ButtonField touch;
    // True makes the two sources exclusive: touch on a touch level, the device otherwise. False
    // accepts either source on both kinds of level.
    bool touchOnlyWhenMobile;
};

// This order differs from the one in VelInput, since next weapon stands before previous weapon
// here. That is harmless because the rows are walked in full and not indexed by VelInput::Buttons.
// Picking up a weapon and entering a vehicle share the device button "Interact", so one device
// press raises both states, while their touch buttons stay separate.
const std::array<GatherRow, 11> kRows{{
    {&VelInputSystem::PressedShooting, &VelInputSystem::PressedShootingDown, &VelInputSystem::PressedShootingUp,
     "Fire1", &VelInputSystem::ShotButton, true},
    {&VelInputSystem::PressedAiming, &VelInputSystem::PressedAimingDown, &VelInputSystem::PressedAimingUp, "Fire2",
     &VelInputSystem::AimingButton, true},
    {&VelInputSystem::PressedJump, &VelInputSystem::PressedJumpDown, &VelInputSystem::PressedJumpUp, "Jump",
     &VelInputSystem::JumpButton, false},
    {&VelInputSystem::PressedRun, &VelInputSystem::PressedRunDown, &VelInputSystem::PressedRunUp, "Run",
     &VelInputSystem::RunButtonRight, false},
    {&VelInputSystem::PressedRoll, &VelInputSystem::PressedRollDown, &VelInputSystem::PressedRollUp, "Roll",
     &VelInputSystem::RollButton, false},
    {&VelInputSystem::PressedCrouch, &VelInputSystem::PressedCrouchDown, &VelInputSystem::PressedCrouchUp, "Crouch",
     &VelInputSystem::CrouchButton, false},
    {&VelInputSystem::PressedReload, &VelInputSystem::PressedReloadDown, &VelInputSystem::PressedReloadUp, "Reload",
     &VelInputSystem::ReloadButton, false},
    {&VelInputSystem::PressedPickupWeapon, &VelInputSystem::PressedPickupWeaponDown,
     &VelInputSystem::PressedPickupWeaponUp, "Interact", &VelInputSystem::PickWeaponButton, false},
    {&VelInputSystem::PressedEnterVehicle, &VelInputSystem::PressedEnterVehicleDown,
     &VelInputSystem::PressedEnterVehicleUp, "Interact", &VelInputSystem::EnterVehicleButton, false},
    {&VelInputSystem::PressedNextWeapon, &VelInputSystem::PressedNextWeaponDown, &VelInputSystem::PressedNextWeaponUp,
     "Next", &VelInputSystem::NextWeaponButton, false},
    {&VelInputSystem::PressedPreviousWeapon, &VelInputSystem::PressedPreviousWeaponDown,
     &VelInputSystem::PressedPreviousWeaponUp, "Previous", &VelInputSystem::PreviousWeaponButton, false},
}};

// The object names of the touch layout, in lookup order after the two look fields and the stick.
struct NamedButton {
    // Some scene names differ from the field names: "RightRunButton" fills RunButtonRight,
    // "WeaponButton" fills PickWeaponButton and "VehicleButton" fills EnterVehicleButton. A scene
    // object renamed without its row leaves the field empty, and the control then reads as not
    // pressed.
    const char* objectName;
    ButtonField field;
};
// "ShotButton" is looked up here for its ButtonVirtual and separately in FindControls for its
// Touchfield, so that one object feeds both fire and the look axes.
const std::array<NamedButton, 16> kNamedButtons{{
    {"ShotButton", &VelInputSystem::ShotButton},
    {"AimingButton", &VelInputSystem::AimingButton},
    {"JumpButton", &VelInputSystem::JumpButton},
    {"RightRunButton", &VelInputSystem::RunButtonRight},
    {"RollButton", &VelInputSystem::RollButton},
    {"CrouchButton", &VelInputSystem::CrouchButton},
    {"ReloadButton", &VelInputSystem::ReloadButton},
    {"WeaponButton", &VelInputSystem::PickWeaponButton},
    {"VehicleButton", &VelInputSystem::EnterVehicleButton},
    {"PreviousWeaponButton", &VelInputSystem::PreviousWeaponButton},
    {"NextWeaponButton", &VelInputSystem::NextWeaponButton},
    {"RightButton", &VelInputSystem::RightButton},
    {"LeftButton", &VelInputSystem::LeftButton},
    {"ForwardButton", &VelInputSystem::ForwardButton},
    {"BackButton", &VelInputSystem::BackButton},
    {"BrakeButton", &VelInputSystem::BrakeButton},
}};

// Returns null both when no object has the name and when the object lacks the component, so
// callers handle one kind of absence.
template <class T>
T* ComponentOnNamedObject(const char* objectName) {
    GameObject* go = FindGameObject(objectName);
    return go ? go->GetComponent<T>() : nullptr;
}

// A missing touch control counts as never pressed.
bool TouchHeld(const Ref<ButtonVirtual>& b) { return b && b->IsPressed; }
// Went-down and released come from the button's own flags rather than from comparing held states
// between frames, so this component keeps no earlier state for them.
bool TouchDown(const Ref<ButtonVirtual>& b) { return b && b->IsPressedDown; }
bool TouchUp(const Ref<ButtonVirtual>& b) { return b && b->IsPressedUp; }

// SetActive is called only when the wanted state differs from the present one, so calling this
// each frame does not switch an unchanged button again. An empty reference is ignored.
void ShowExactlyWhile(const Ref<ButtonVirtual>& button, bool visible) {
    if (ButtonVirtual* b = button.get())
        if (b->gameObject()->activeSelf() != visible) b->gameObject()->SetActive(visible);
}

}  // namespace

// The hook is called here and not again in Update, so it has to be set before this component
// wakes; otherwise Game is left empty.
void VelInputSystem::Awake() {
    Game = FindLevelManager ? FindLevelManager() : nullptr;
    FindControls();
}

// Each lookup overwrites its field, even with null when nothing is found, so values the fields
// held before are not kept. The leading :: is needed because the member Touchfield hides the class
// of the same name inside this class. The stick is found by type, so its object's name does not
// matter.
void VelInputSystem::FindControls() {
    Touchfield = ComponentOnNamedObject<::Touchfield>("Touch");
    ShotButtonTouchfield = ComponentOnNamedObject<::Touchfield>("ShotButton");
    MovementJoystick = FindObjectOfType<JoystickVirtual>();
    for (const NamedButton& n : kNamedButtons) this->*n.field = ComponentOnNamedObject<ButtonVirtual>(n.objectName);
}

// Starts from a snapshot with every flag false and lets the hook fill it in when the level manager
// is alive and the hook is set. Update passes the same snapshot on, so its steps agree on whether
// the level is a touch level.
VelInputLevel VelInputSystem::ReadLevel() const {
    VelInputLevel level;
    if (const Component* game = Game.get(); game && ReadLevelManager) ReadLevelManager(*game, level);
    return level;
}

// Buttons must be gathered before axes: GatherAxes changes PressedJump, PressedCrouch and
// PressedCrouchUp, and the other order would lose those changes. Visibility comes last, so a
// button hidden in this frame has already been read.
void VelInputSystem::Update() {
    const VelInputLevel level = ReadLevel();
    GatherButtons(level.IsMobile);
    GatherAxes(level.IsMobile);
    if (Game && level.IsMobile) UpdateButtonVisibility(level);
}

// On a touch level, fire listens to ShotButton alone and ignores "Fire1"; on a desktop level it is
// the reverse. Jump takes "Jump" or JumpButton on both.
void VelInputSystem::GatherButtons(bool mobile) {
    // The device buttons are asked for every frame: by the ids of their names, hashed once.
    static const std::array<int, kRows.size()> ids = [] {
        std::array<int, kRows.size()> out{};
        // ids[i] belongs to kRows[i], so the loops below can use one index for both arrays.
        for (size_t i = 0; i < kRows.size(); ++i) out[i] = Input::StringToHash(kRows[i].device);
        return out;
    }();
    // Went-down, then held, then released, each over the rows in order.
    for (size_t i = 0; i < kRows.size(); ++i) {
        const GatherRow& row = kRows[i];
        const Ref<ButtonVirtual>& touch = this->*row.touch;
        this->*row.down = row.touchOnlyWhenMobile ? (mobile ? TouchDown(touch) : Input::GetButtonDown(ids[i]))
                                                  : (Input::GetButtonDown(ids[i]) || TouchDown(touch));
    }
    // The result is written even when false, which clears the previous frame's state, including a
    // jump that the brake button raised.
    for (size_t i = 0; i < kRows.size(); ++i) {
        const GatherRow& row = kRows[i];
        const Ref<ButtonVirtual>& touch = this->*row.touch;
        this->*row.held = row.touchOnlyWhenMobile ? (mobile ? TouchHeld(touch) : Input::GetButton(ids[i]))
                                                  : (Input::GetButton(ids[i]) || TouchHeld(touch));
    }
    // Released is computed apart from held. For the shared buttons, letting go of the key while a
    // finger still holds the touch button sets released and leaves held true.
    for (size_t i = 0; i < kRows.size(); ++i) {
        const GatherRow& row = kRows[i];
        const Ref<ButtonVirtual>& touch = this->*row.touch;
        this->*row.up = row.touchOnlyWhenMobile ? (mobile ? TouchUp(touch) : Input::GetButtonUp(ids[i]))
                                                : (Input::GetButtonUp(ids[i]) || TouchUp(touch));
    }
}

// Device and stick values add up before the clamp: a stick at 0.6 with the device at 0 gives 0.6,
// and a stick at 1 against the device at -1 cancels to 0.
void VelInputSystem::GatherAxes(bool mobile) {
    // The stick falls back to the device axes while centred, so a centred stick adds the device
    // value a second time; the clamp keeps the sum in range.
    static const int horizontal = Input::StringToHash("Horizontal"), vertical = Input::StringToHash("Vertical"),
                     mouseX = Input::StringToHash("Mouse X"), mouseY = Input::StringToHash("Mouse Y"),
                     crouch = Input::StringToHash("Crouch");
    const JoystickVirtual* stick = MovementJoystick.get();
    MoveHorizontal = Mathf::Clamp(Input::GetAxis(horizontal) + (stick ? stick->Horizontal() : 0.f), -1.f, 1.f);
    MoveVertical = Mathf::Clamp(Input::GetAxis(vertical) + (stick ? stick->Vertical() : 0.f), -1.f, 1.f);
    // The direction buttons replace the summed value with full deflection. Later lines win, so
    // forward and back together give -1, and right and left together also give -1.
    if (TouchHeld(ForwardButton)) MoveVertical = 1.f;
    if (TouchHeld(BackButton)) MoveVertical = -1.f;
    if (TouchHeld(RightButton)) MoveHorizontal = 1.f;
    if (TouchHeld(LeftButton)) MoveHorizontal = -1.f;

    // Raises only the held state of jump; its went-down and released states keep what
    // GatherButtons found. There is no else branch, because clearing the state here would drop a
    // jump held on another control.
    if (TouchHeld(BrakeButton)) PressedJump = true;

    if (mobile) {
        // TouchDistance is already a movement per frame, so no delta time is applied. This
        // component runs early, so it reads the distance the fields computed in the previous
        // frame.
        const Vector2 field = Touchfield ? Touchfield->TouchDistance : Vector2::zero();
        const Vector2 shot = ShotButtonTouchfield ? ShotButtonTouchfield->TouchDistance : Vector2::zero();
        // Drags on the two fields add up: 10 px on the look field and 5 px on the fire button give
        // 2 + 1 = 3. A missing field contributes zero.
        RotateHorizontal = field.x / 5.f + shot.x / 5.f;
        RotateVertical = field.y / 5.f + shot.y / 5.f;
    } else {
        RotateHorizontal = Input::GetAxis(mouseX);
        RotateVertical = Input::GetAxis(mouseY);
    }

    // The crouch axis (a pad's d-pad) drives the held and released states; the buttons keep only
    // the went-down state, on which the player toggles crouching.
    const float c = Input::GetAxis(crouch);
    // Both lines replace what GatherButtons stored. With no crouch button held, an axis at -1
    // gives held true and released false, an axis at 1 gives the opposite, and a centred axis
    // makes both false. The 0.9 limits ignore partial deflection.
    PressedCrouch = c < -0.9f && !PressedCrouch;
    PressedCrouchUp = c > 0.9f && !PressedCrouch;
}

// Without a player the flags carry no information, so the buttons keep their present visibility
// instead of being hidden.
void VelInputSystem::UpdateButtonVisibility(const VelInputLevel& level) {
    if (!level.HasPlayer) return;
    ShowExactlyWhile(PickWeaponButton, level.ToPickupWeapon);
    // An unarmed player without punches loses the reload, aim and fire buttons; with punches only
    // reload and aim are hidden.
    ShowExactlyWhile(ReloadButton, level.IsArmed);
    ShowExactlyWhile(AimingButton, level.IsArmed);
    // With punches the fire button also punches, so it stays as it is.
    if (!level.EnabledPunchAttacks) ShowExactlyWhile(ShotButton, level.IsArmed);
    // While driving, the vehicle button is left untouched and keeps the visibility it had when
    // driving began.
    if (!level.IsDriving) ShowExactlyWhile(EnterVehicleButton, level.ToEnterVehicle);
}
