/*
 * Start records a closed and an open world position for each leaf, and Update then moves the
 * leaves toward one pair or the other according to the player's distance. No open or closed state
 * is kept, so the direction can turn at any point of the slide. A missing leaf is skipped, and
 * without a player the door stays still.
 */
#include "game/mission/SciFiDoor.h"

#include <algorithm>

#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(SciFiDoor, Component) {
    using D = SciFiDoor;
    r.Field("PlayerDistanceToOpen", &D::PlayerDistanceToOpen);
    r.Field("DoorMovementLenght", &D::DoorMovementLenght);
    r.Field("DoorSpeed", &D::DoorSpeed);
    r.Field("LeftDoor", &D::LeftDoor);
    r.Field("RightDoor", &D::RightDoor);
    r.Field("RightDoorStartPosition", &D::RightDoorStartPosition);
    r.Field("LeftDoorStartPosition", &D::LeftDoorStartPosition);
    r.Field("rightDoorOpenedPosition", &D::rightDoorOpenedPosition);
    r.Field("leftDoorOpenedPosition", &D::leftDoorOpenedPosition);
    r.Field("player", &D::player);
}

void SciFiDoor::Start() {
    // The leaves must stand closed when this runs, since their current positions become the closed
    // ones and replace any values from the scene data.
    if (Transform* right = RightDoor.get()) {
        RightDoorStartPosition = right->position();
        rightDoorOpenedPosition = right->position() + right->right() * DoorMovementLenght;
    }
    if (Transform* left = LeftDoor.get()) {
        LeftDoorStartPosition = left->position();
        leftDoorOpenedPosition = left->position() - left->right() * DoorMovementLenght;
    }
    if (!player) player = FindObjectOfType<ThirdPersonController>();
}

void SciFiDoor::Update() {
    ThirdPersonController* who = player.get();
    if (!who) return;
    const float d = Vector3::Distance(who->transform()->position(), transform()->position());
    // The fraction of the remaining gap covered this frame: speed 8 at 0.02 s gives 0.16, so a 2 m
    // gap shrinks to 1.68 m. The clamp stops a long frame from overshooting.
    const float t = std::clamp(DoorSpeed * Time::deltaTime(), 0.f, 1.f);
    const bool open = d < PlayerDistanceToOpen;
    if (Transform* left = LeftDoor.get())
        left->SetPosition(Vector3::Lerp(left->position(), open ? leftDoorOpenedPosition : LeftDoorStartPosition, t));
    if (Transform* right = RightDoor.get())
        right->SetPosition(Vector3::Lerp(right->position(), open ? rightDoorOpenedPosition : RightDoorStartPosition, t));
}
