#pragma once
// A two-leaf sliding door: the leaves ease apart along their own right axes while the player is
// near, and back together when the player walks away.
#include "engine/core/Vector3.h"
#include "engine/scene/SceneModule.h"

class ThirdPersonController;

class SciFiDoor : public engine::Component {
public:
    float PlayerDistanceToOpen = 5.f;   // m from the door object
    float DoorMovementLenght = 2.f;     // m each leaf slides
    float DoorSpeed = 8.f;              // easing rate per s
    engine::Ref<engine::Transform> LeftDoor;
    engine::Ref<engine::Transform> RightDoor;
    engine::Vector3 RightDoorStartPosition;   // start: the leaves' closed positions (world)
    engine::Vector3 LeftDoorStartPosition;
    engine::Vector3 rightDoorOpenedPosition;  // start: the open positions (world)
    engine::Vector3 leftDoorOpenedPosition;
    engine::Ref<ThirdPersonController> player;  // start: the first player in the scene

    void Start() override;
    void Update() override;
};
