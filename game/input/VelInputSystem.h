#pragma once
// The one scene component that gathers the input facade's states each frame, from the on-screen
// controls and the device's named buttons and axes. It runs before every other component's frame
// step (the pointer events of the frame have been dispatched by then), so every reader sees a
// went-down or released state in exactly one frame.
#include "engine/scene/SceneModule.h"
#include "game/input/ButtonVirtual.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/Touchfield.h"
#include "game/input/VelInputLevel.h"

class VelInputSystem : public engine::Component {
public:
    // Found at wake-up (the level manager, the stick, the look fields and buttons by object name).
    engine::Ref<engine::Component> Game;        // the level manager; none = device source, no visibility step
    float MoveHorizontal = 0.f;                 // -1..1
    float MoveVertical = 0.f;                   // -1..1
    float RotateHorizontal = 0.f;               // unbounded (touch px / 5, or the "Mouse X" axis)
    float RotateVertical = 0.f;                 // unbounded (touch px / 5, or the "Mouse Y" axis)
    engine::Ref<JoystickVirtual> MovementJoystick;
    engine::Ref<::Touchfield> Touchfield;       // object "Touch"
    engine::Ref<::Touchfield> ShotButtonTouchfield;  // object "ShotButton"
    engine::Ref<ButtonVirtual> ShotButton;
    engine::Ref<ButtonVirtual> AimingButton;
    engine::Ref<ButtonVirtual> ReloadButton;
    engine::Ref<ButtonVirtual> RunButtonRight;
    engine::Ref<ButtonVirtual> JumpButton;
    engine::Ref<ButtonVirtual> CrouchButton;
    engine::Ref<ButtonVirtual> RollButton;
    engine::Ref<ButtonVirtual> PickWeaponButton;
    engine::Ref<ButtonVirtual> EnterVehicleButton;
    engine::Ref<ButtonVirtual> NextWeaponButton;
    engine::Ref<ButtonVirtual> PreviousWeaponButton;
    engine::Ref<ButtonVirtual> RightButton;
    engine::Ref<ButtonVirtual> LeftButton;
    engine::Ref<ButtonVirtual> ForwardButton;
    engine::Ref<ButtonVirtual> BackButton;
    engine::Ref<ButtonVirtual> BrakeButton;

    // Gathered every frame; VelInput reads them.
    bool PressedShooting = false, PressedAiming = false, PressedReload = false, PressedRun = false,
         PressedJump = false, PressedCrouch = false, PressedRoll = false, PressedPickupWeapon = false,
         PressedEnterVehicle = false, PressedNextWeapon = false, PressedPreviousWeapon = false;
    bool PressedShootingDown = false, PressedAimingDown = false, PressedReloadDown = false,
         PressedRunDown = false, PressedJumpDown = false, PressedCrouchDown = false, PressedRollDown = false,
         PressedPickupWeaponDown = false, PressedEnterVehicleDown = false, PressedNextWeaponDown = false,
         PressedPreviousWeaponDown = false;
    bool PressedShootingUp = false, PressedAimingUp = false, PressedReloadUp = false, PressedRunUp = false,
         PressedJumpUp = false, PressedCrouchUp = false, PressedRollUp = false, PressedPickupWeaponUp = false,
         PressedEnterVehicleUp = false, PressedNextWeaponUp = false, PressedPreviousWeaponUp = false;

    // The level hooks (class-wide, set once by the level manager's module): the first level
    // manager of the loaded scene, and its IsMobile flag and player flags. Unset = no level
    // manager, which the gathering treats as a desktop level without the visibility step.
    using FindLevelManagerFn = engine::Component* (*)();
    using ReadLevelFn = void (*)(const engine::Component& game, VelInputLevel& out);
    static inline FindLevelManagerFn FindLevelManager = nullptr;
    static inline ReadLevelFn ReadLevelManager = nullptr;

    void Awake() override;
    void Update() override;

private:
    void FindControls();
    VelInputLevel ReadLevel() const;
    void GatherButtons(bool mobile);
    void GatherAxes(bool mobile);
    void UpdateButtonVisibility(const VelInputLevel& level);
};
