#pragma once
// The class-wide facade every component asks for the player's controls: four axes and eleven
// buttons. It holds no input logic; it reads what the scene's VelInputSystem gathered this frame
// (or, for readers that run before it, the previous frame).
#include <cstdint>

#include "engine/core/Ref.h"

class VelInputSystem;

class VelInput {
public:
    enum class Axis : int32_t { MoveHorizontal = 0, MoveVertical = 1, RotateHorizontal = 2, RotateVertical = 3 };
    enum class Buttons : int32_t {
        ShotButton = 0,
        AmingButton = 1,
        JumpButton = 2,
        RunButton = 3,
        RollButton = 4,
        CrouchButton = 5,
        ReloadButton = 6,
        PickupButton = 7,
        EnterVehicleButton = 8,
        PreviousWeaponButton = 9,
        NextWeaponButton = 10,
    };

    // The gathering component of the loaded scene; refilled when it has gone with its scene.
    static inline engine::Ref<VelInputSystem> InputButtons;

    static void GetVelInputInstance();
    // 0 (axes) or false (buttons) without a VelInputSystem or for a value outside the enumeration.
    static float GetAxis(Axis axis);
    static bool GetButton(Buttons button);      // held
    static bool GetButtonDown(Buttons button);  // went down in the frame of the last gathering
    static bool GetButtonUp(Buttons button);    // released in the frame of the last gathering
};
