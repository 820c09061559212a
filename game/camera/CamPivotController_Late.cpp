// Camera placement after all frame steps: shoulder view, sight view and field of view, death view,
// distance easing, vehicle view, then wall avoidance on whatever place the views chose. Each view
// reads the rig's axes as the look step left them this frame and the pivot where the last physics
// step put it.
#include "engine/core/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/camera/CamPivotController.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/Weapon.h"

using namespace engine;

void CamPivotController::LateUpdate() {
    ThirdPersonController* player = PlayerTarget.get();
    Camera* camera = mCamera.get();
    if (!player || !camera) return;
    Transform& cam = *camera->transform();

    ShoulderView(cam);
    Aiming = player->IsAiming;
    AimViewAndFieldOfView(*camera);
    DeathView(cam);
    const float dt = Time::deltaTime();
    ActualDistance = Mathf::Lerp(ActualDistance, player->IsArmed ? IsArmedDistance : Distance, Mathf::Clamp01(5.f * dt));
    DrivingView(cam);
    WallAvoidance(cam);
}

void CamPivotController::ShoulderView(Transform& cam) {
    // Uses last frame's Aiming: the frame the player starts aiming still gets a shoulder view, so
    // the sight view takes over from a settled camera.
    if (PlayerTarget->IsDriving || Aiming) return;
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    if (!game) return;
    const Transform& rig = *transform();
    cam.SetPosition(rig.position() - rig.forward() * (game->camDistance * ActualDistance) +
                    rig.right() * (game->xAdjust * X_adjust) + rig.up() * (Y_adjust * game->yAdjust));
}

void CamPivotController::AimViewAndFieldOfView(Camera& camera) {
    float target = StartCameraFOV;
    float k = 10.f;
    Weapon* gun = PlayerTarget->WeaponInUse.get();
    if (Aiming && gun && gun->AimMode != WeaponAimMode::None) {
        const Transform& g = *gun->transform();
        const Vector3 sight = gun->CameraAimingPosition;
        camera.transform()->SetPosition(g.position() + g.right() * sight.x + g.up() * sight.y +
                                        transform()->forward() * sight.z);
        target = gun->CameraFOV;
        k = 15.f;
    }
    camera.fieldOfView = Mathf::Lerp(camera.fieldOfView, target, Mathf::Clamp01(k * Time::deltaTime()));
}

void CamPivotController::DeathView(Transform& cam) {
    if (!PlayerTarget->IsDead) return;
    Transform* spine = PlayerTarget->HumanoidSpine.get();
    if (!spine) return;  // nothing to frame; the follow step has already warned about it
    const Vector3 body = spine->position();
    Transform& rig = *transform();
    rig.SetPosition(body);
    cam.SetPosition(body - rig.forward() * Distance + rig.right() * 1.f);
    cam.LookAt(body);
}

void CamPivotController::DrivingView(Transform& cam) {
    if (!PlayerTarget->IsDriving) return;
    Vehicle* vehicle = PlayerTarget->VehicleInArea.get();
    if (!vehicle) return;  // the follow step has no vehicle to glide to either
    float d = DistanceCarDriving;
    float h = 1.f;
    if (vehicle->TypeOfVehicle == VehicleType::Motorcycle) {
        d = DistanceMotocycleDriving;
        GameManagerAndUI* game = GameManagerAndUI::Instance();
        h = game ? game->motorY_adjstDriv : 1.f;
    }
    const Transform& rig = *transform();
    cam.SetPosition(rig.position() - rig.forward() * d + rig.right() * X_adjustDriving + rig.up() * (Y_adjustDriving * h));
}

void CamPivotController::WallAvoidance(Transform& cam) {
    const bool driving = PlayerTarget->IsDriving;
    const Transform& rig = *transform();
    Vector3 start = rig.position();
    if (!driving) start += rig.right() * (X_adjust * 0.5f) + rig.up() * (Y_adjust * 0.5f);
    const LayerMask mask = driving ? CameraCollisionDrivingLayer : CameraCollisionLayer;
    RaycastHit hit;
    // Trigger volumes (vehicle areas, dead zones, objective zones) are not walls: letting them
    // pull the camera in would make it jump whenever the player walks near one.
    if (Physics::Linecast(start, cam.position(), hit, mask, QueryTriggerInteraction::Ignore))
        cam.SetPosition(hit.point + hit.normal * 0.05f);
}
