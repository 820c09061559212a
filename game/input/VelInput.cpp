/*
 * Answers axis and button queries by reading fields of the scene's VelInputSystem. Each query
 * first refreshes the shared reference through GetVelInputInstance, then selects a field: axes by
 * a switch, buttons through a table of member pointers indexed by the button's numeric value.
 * Queries never write to the component, so asking twice between two gatherings gives the same
 * answer.
 */
#include "game/input/VelInput.h"

#include <array>

#include "engine/scene/Find.h"
#include "game/input/VelInputSystem.h"

using namespace engine;

namespace {

// These point to members rather than to one object's variables, so the constant table works with
// whichever VelInputSystem is current after a scene change.
struct ButtonFields {
    bool VelInputSystem::*held;
    bool VelInputSystem::*down;
    bool VelInputSystem::*up;
};

// Indexed by VelInput::Buttons.
const std::array<ButtonFields, 11> kButtonFields{{
    {&VelInputSystem::PressedShooting, &VelInputSystem::PressedShootingDown, &VelInputSystem::PressedShootingUp},
    {&VelInputSystem::PressedAiming, &VelInputSystem::PressedAimingDown, &VelInputSystem::PressedAimingUp},
    {&VelInputSystem::PressedJump, &VelInputSystem::PressedJumpDown, &VelInputSystem::PressedJumpUp},
    {&VelInputSystem::PressedRun, &VelInputSystem::PressedRunDown, &VelInputSystem::PressedRunUp},
    {&VelInputSystem::PressedRoll, &VelInputSystem::PressedRollDown, &VelInputSystem::PressedRollUp},
    {&VelInputSystem::PressedCrouch, &VelInputSystem::PressedCrouchDown, &VelInputSystem::PressedCrouchUp},
    {&VelInputSystem::PressedReload, &VelInputSystem::PressedReloadDown, &VelInputSystem::PressedReloadUp},
    {&VelInputSystem::PressedPickupWeapon, &VelInputSystem::PressedPickupWeaponDown,
     &VelInputSystem::PressedPickupWeaponUp},
    {&VelInputSystem::PressedEnterVehicle, &VelInputSystem::PressedEnterVehicleDown,
     &VelInputSystem::PressedEnterVehicleUp},
    {&VelInputSystem::PressedPreviousWeapon, &VelInputSystem::PressedPreviousWeaponDown,
     &VelInputSystem::PressedPreviousWeaponUp},
    {&VelInputSystem::PressedNextWeapon, &VelInputSystem::PressedNextWeaponDown,
     &VelInputSystem::PressedNextWeaponUp},
}};

// The row order must follow the enumeration's numbers: 10 reads the last row, and a swapped pair
// would still compile but answer for the wrong button. The signed check comes before the cast to
// size_t, so -1 and 11 both give null.
const ButtonFields* FieldsOf(VelInput::Buttons button) {
    const auto i = static_cast<int32_t>(button);
    return i >= 0 && i < static_cast<int32_t>(kButtonFields.size()) ? &kButtonFields[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// Searches only while the reference is empty. With no VelInputSystem in the scene, each query
// repeats the search.
void VelInput::GetVelInputInstance() {
    if (!InputButtons) InputButtons = FindObjectOfType<VelInputSystem>();
}

float VelInput::GetAxis(Axis axis) {
    GetVelInputInstance();
    const VelInputSystem* s = InputButtons.get();
    if (!s) return 0.f;
    switch (axis) {
        case Axis::MoveHorizontal: return s->MoveHorizontal;
        case Axis::MoveVertical: return s->MoveVertical;
        case Axis::RotateHorizontal: return s->RotateHorizontal;
        case Axis::RotateVertical: return s->RotateVertical;
    }
    return 0.f;
}

bool VelInput::GetButton(Buttons button) {
    GetVelInputInstance();
    const ButtonFields* f = FieldsOf(button);
    // Both tests stand before the dereference, so an unknown button or a missing component ends
    // the expression as false. f->held is resolved first and then applied to the component.
    return f && InputButtons && InputButtons.get()->*f->held;
}

bool VelInput::GetButtonDown(Buttons button) {
    GetVelInputInstance();
    const ButtonFields* f = FieldsOf(button);
    return f && InputButtons && InputButtons.get()->*f->down;
}

bool VelInput::GetButtonUp(Buttons button) {
    GetVelInputInstance();
    const ButtonFields* f = FieldsOf(button);
    return f && InputButtons && InputButtons.get()->*f->up;
}
