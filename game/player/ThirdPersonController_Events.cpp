// Operations that clips (animation events), scene events and scheduled operations call by name.
#include "game/player/ThirdPersonController.h"

// Zeroing the axes and the speed factor together with setting the flag means no leftover speed
// carries over once EnableMove or move clears it.
void ThirdPersonController::DisableLocomotion() {
    HorizontalX = 0.f;
    VelocityMultiplier = 0.f;
    VerticalY = 0.f;
    DisableAllMove = true;
}

void ThirdPersonController::DisableLocomotionForTime(float time) {
    DisableLocomotion();
    Invoke("EnableMove", time);
}

void ThirdPersonController::EnableMove() { DisableAllMove = false; }

// Unlike EnableMove, this also gives CanMove back, so it undoes both DisableLocomotion and nomove.
void ThirdPersonController::move() {
    DisableAllMove = false;
    CanMove = true;
}

void ThirdPersonController::nomove() { CanMove = false; }

void ThirdPersonController::ik() { InverseKinematics = true; }

void ThirdPersonController::noik() { InverseKinematics = false; }

void ThirdPersonController::roll() {
    IsRolling = true;
    InverseKinematics = false;
}

// Restores what a roll switches off: Rotate clears CanMove and InverseKinematics on its calls
// while IsRolling is set, so that flag goes down too.
void ThirdPersonController::rollout() {
    IsRolling = false;
    CanMove = true;
    InverseKinematics = true;
}

void ThirdPersonController::_disablejump() { IsJumping = false; }

void ThirdPersonController::_disableroll() { IsRolling = false; }
