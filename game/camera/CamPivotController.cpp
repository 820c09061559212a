/*
 * Steers a camera rig that follows the player on foot or in a vehicle. Turning and moving are
 * split: Update turns look input into pitch and yaw and writes the rig's rotation, while
 * FixedUpdate only eases its position toward the spine or the vehicle. Pitch is held twice, as a
 * clamped target that input moves and as a shown angle that chases it, and Shake disturbs only the
 * shown one. Start has to come first, since it orders the pitch limits and takes the starting yaw
 * from the player.
 */
#include "game/camera/CamPivotController.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Slider.h"
#include "game/input/Touchfield.h"
#include "game/input/VelInput.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/Weapon.h"

using namespace engine;

// Each name is paired with its member by hand, so a field added to the class is not registered
// until it gets a line here.
BRAWLER_COMPONENT(CamPivotController, Component) {
    r.Field("PlayerTarget", &CamPivotController::PlayerTarget);
    r.Field("SpineTarget", &CamPivotController::SpineTarget);
    r.Field("mCamera", &CamPivotController::mCamera);
    r.Field("StartCameraFOV", &CamPivotController::StartCameraFOV);
    r.Field("IsMobile", &CamPivotController::IsMobile);
    r.Field("touchfield", &CamPivotController::touchfield);
    r.Field("touch_shootbutton", &CamPivotController::touch_shootbutton);
    r.Field("MovementSpeed", &CamPivotController::MovementSpeed);
    r.Field("CameraShakeWhenShooting", &CamPivotController::CameraShakeWhenShooting);
    r.Field("CameraShakeSensibility", &CamPivotController::CameraShakeSensibility);
    r.Field("CameraCollisionLayer", &CamPivotController::CameraCollisionLayer);
    r.Field("CameraCollisionDrivingLayer", &CamPivotController::CameraCollisionDrivingLayer);
    r.Field("RotationSpeed", &CamPivotController::RotationSpeed);
    r.Field("Distance", &CamPivotController::Distance);
    r.Field("IsArmedDistance", &CamPivotController::IsArmedDistance);
    r.Field("ActualDistance", &CamPivotController::ActualDistance);
    r.Field("FPS_Limit", &CamPivotController::FPS_Limit);
    r.Field("TargetHeight", &CamPivotController::TargetHeight);
    r.Field("StartTargetHeight", &CamPivotController::StartTargetHeight);
    r.Field("X_adjust", &CamPivotController::X_adjust);
    r.Field("Y_adjust", &CamPivotController::Y_adjust);
    r.Field("Aiming", &CamPivotController::Aiming);
    r.Field("DistanceCarDriving", &CamPivotController::DistanceCarDriving);
    r.Field("DistanceMotocycleDriving", &CamPivotController::DistanceMotocycleDriving);
    r.Field("TargetHeightDriving", &CamPivotController::TargetHeightDriving);
    r.Field("X_adjustDriving", &CamPivotController::X_adjustDriving);
    r.Field("Y_adjustDriving", &CamPivotController::Y_adjustDriving);
    r.Field("Z_adjustDriving", &CamPivotController::Z_adjustDriving);
    r.Field("VehicleCameraAutoRotation", &CamPivotController::VehicleCameraAutoRotation);
    r.Field("CurrentTimeToAutoRotation", &CamPivotController::CurrentTimeToAutoRotation);
    r.Field("MinRotation", &CamPivotController::MinRotation);
    r.Field("MaxRotation", &CamPivotController::MaxRotation);
    r.Field("rotX", &CamPivotController::rotX);
    r.Field("rotY", &CamPivotController::rotY);
    r.Field("xmouse", &CamPivotController::xmouse);
    r.Field("ymouse", &CamPivotController::ymouse);
    r.Field("rotxtarget", &CamPivotController::rotxtarget);
    r.Field("EnableSlowmotion", &CamPivotController::EnableSlowmotion);
    r.Field("SlowDownFactor", &CamPivotController::SlowDownFactor);
    r.Field("SlowDownLenght", &CamPivotController::SlowDownLenght);
    r.Method("DisableSlowmotion", &CamPivotController::DisableSlowmotion);
    r.Method("Shake", &CamPivotController::Shake);
}

namespace {

std::string Where(const Component& c) { return "CamPivotController on '" + c.transform()->Path() + "'"; }

}  // namespace

Camera* CamPivotController::FindViewCamera() const { return GetComponentInChildren<Camera>(); }

// Looked up on each enable as well as in Start, so a camera exchanged while the rig was disabled
// is picked up.
void CamPivotController::OnEnable() { mCamera = FindViewCamera(); }

void CamPivotController::Start() {
    EnableSlowmotion = true;

    mCamera = FindViewCamera();
    if (Camera* cam = mCamera.get()) {
        StartCameraFOV = cam->fieldOfView;
    } else {
        Diag::Warning(Where(*this) + ": no Camera on the rig or its children; the view is not placed");
    }
    // The level manager takes the camera from child 0 and the rest pose from child 1.
    if (transform()->childCount() < 2)
        Diag::Warning(Where(*this) + ": the rig needs two children (the camera, then its rest pose); it has " +
                      std::to_string(transform()->childCount()));
    // LookStep clamps the pitch target between these two and needs them in order: 60 and -40
    // become -40 and 60.
    if (MinRotation > MaxRotation) {
        Diag::Warning(Where(*this) + ": MinRotation " + std::to_string(MinRotation) + " is above MaxRotation " +
                      std::to_string(MaxRotation) + "; the two are swapped");
        std::swap(MinRotation, MaxRotation);
    }

    // With no level manager the rig counts as not mobile, and the touch lookups below are skipped.
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    IsMobile = game ? game->IsMobile : false;
    StartTargetHeight = TargetHeight;

    if (ThirdPersonController* player = PlayerTarget.get()) {
        // LookStep writes rotY straight to the transform, so starting from the player's yaw keeps
        // the first frame from swinging the view round.
        rotY = player->transform()->eulerAngles().y;
        if (Animator* anim = player->GetComponent<Animator>()) SpineTarget = anim->GetBoneTransform(HumanBodyBones::Spine);
    }

    if (IsMobile) {
        GameObject* touch = FindGameObject("Touch");
        touchfield = touch ? touch->GetComponent<Touchfield>() : nullptr;
        GameObject* shot = FindGameObject("ShotButton");
        touch_shootbutton = shot ? shot->GetComponent<Touchfield>() : nullptr;
    }

    Time::SetTargetFrameRate(FPS_Limit);
}

void CamPivotController::Update() {
    if (PlayerTarget) LookStep();
    // Slow motion belongs to the rig, not to the player: it must wind down even without one.
    RecoverTimeScale();
}

// An empty slider gives 0, which cancels the look input in that mode but leaves the rest of
// LookStep running.
float CamPivotController::LookSensitivity(const GameManagerAndUI& game) const {
    Slider* slider = Aiming ? game.aimCamSenstivity.get() : game.touchSenstivity.get();
    return slider ? slider->value() : 0.f;
}

// Relies on Update having checked PlayerTarget. With a dead player or no level manager it returns
// early and the rig keeps its last rotation.
void CamPivotController::LookStep() {
    ThirdPersonController& player = *PlayerTarget;
    if (player.IsDead) return;
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    if (!game) return;  // no sensitivity to scale the look input with

    // This runs every frame, so the flag holds the warning to one line.
    if (!warnedNoSlider_ && (!game->touchSenstivity || !game->aimCamSenstivity)) {
        warnedNoSlider_ = true;
        Diag::Warning(Where(*this) + ": the level manager's touchSenstivity or aimCamSenstivity slider is empty; "
                      "that look sensitivity counts as 0");
    }

    const float dt = Time::deltaTime();
    const float s = LookSensitivity(*game);
    const float k = Aiming ? 50.f : 100.f;
    // The names follow the axis turned about: xmouse comes from vertical input and drives pitch,
    // ymouse from horizontal input and drives yaw. With the slider at 0.5, not aiming, full input
    // and a 0.02 s frame, the result is 0.5 * 100 * 1 * 0.02 = 1, before RotationSpeed.
    xmouse = s * k * VelInput::GetAxis(VelInput::Axis::RotateVertical) * dt;
    ymouse = s * k * VelInput::GetAxis(VelInput::Axis::RotateHorizontal) * dt;
    // One non-finite look input would leave the angles Infinity or NaN for good.
    if (!std::isfinite(xmouse)) xmouse = 0.f;
    if (!std::isfinite(ymouse)) ymouse = 0.f;

    // Clamping the target drops input past a limit, so turning back responds at once. The shown
    // angle then closes part of the gap on each call: with a 0.02 s physics step the share is 0.6,
    // so from 0 toward 10 it goes to 6, then 8.4.
    rotxtarget = Mathf::Clamp(rotxtarget - xmouse * RotationSpeed, MinRotation, MaxRotation);
    // Eased by the physics step length, so slow motion slows the pitch response too.
    rotX = Mathf::Lerp(rotX, rotxtarget, Mathf::Clamp01(30.f * Time::fixedDeltaTime()));
    // Yaw has no limits and no easing.
    rotY += ymouse * RotationSpeed;
    transform()->SetEulerAngles({rotX, rotY, 0.f});

    if (!player.IsDriving) return;
    // Counts up to 3 s, then hands the view to the vehicle and restarts from 0.
    auto timerRule = [&] {
        CurrentTimeToAutoRotation += dt;
        if (CurrentTimeToAutoRotation >= 3.f) {
            VehicleCameraAutoRotation = true;
            CurrentTimeToAutoRotation = 0.f;
        }
    };
    // Tested after scaling, so input under a zero sensitivity counts as none. The reset comes
    // before timerRule, so the 3 s run from the latest look input.
    if (xmouse != 0.f || ymouse != 0.f) {
        CurrentTimeToAutoRotation = 0.f;
        VehicleCameraAutoRotation = false;
        timerRule();
    } else if (VehicleCameraAutoRotation) {
        if (Vehicle* vehicle = player.VehicleInArea.get()) {
            Vector3 e = vehicle->transform()->eulerAngles();
            // LerpAngle takes the short way round: from 350 toward 10 with a 0.02 s frame it moves
            // 0.04 of 20 degrees, to 350.8. The rotation was already written above, so this shows
            // on the next call.
            rotY = Mathf::LerpAngle(rotY, e.y, 2.f * dt);
            rotxtarget = Mathf::LerpAngle(rotxtarget, e.x, 5.f * dt);
        }
    } else {
        timerRule();
    }
}

// Sets position only; rotation belongs to LookStep. The rig stops following once the player is
// dead.
void CamPivotController::FixedUpdate() {
    ThirdPersonController* player = PlayerTarget.get();
    if (!player || player->IsDead) return;

    Transform& body = *player->transform();
    Vector3 target;
    // VehicleInArea counts only while driving; if it is empty then, the rig falls back to the
    // spine.
    Vehicle* vehicle = player->IsDriving ? player->VehicleInArea.get() : nullptr;
    if (vehicle) {
        Transform& car = *vehicle->transform();
        // Height is measured along the player's up axis, but the lengthwise offset along the
        // vehicle's forward.
        target = car.position() + body.up() * Y_adjustDriving + car.forward() * Z_adjustDriving;
    } else if (Transform* spine = player->HumanoidSpine.get()) {
        target = spine->position() + body.up() * TargetHeight;
    } else {
        if (!warnedNoSpine_) {
            warnedNoSpine_ = true;
            Diag::Warning(Where(*this) + ": the player '" + body.Path() +
                          "' has no HumanoidSpine; the rig follows the player's origin");
        }
        target = body.position() + body.up() * TargetHeight;
    }
    // Covers a fixed share of the remaining gap per physics step, so the rig trails a moving
    // target. MovementSpeed 10 at 0.02 s gives 0.2: a 1 m gap shrinks to 0.8 m. The cap at 1
    // prevents overshooting.
    const float t = Mathf::Clamp01(MovementSpeed * Time::fixedDeltaTime());
    transform()->SetPosition(Vector3::Lerp(transform()->position(), target, t));
}

// Kicks rotX and leaves rotxtarget alone, so LookStep eases the view back by itself. Sensibility 2
// and strength 1.5 add 3 degrees, of which 1.2 remain after one look step at a share of 0.6. The
// kick is not held to the pitch limits.
void CamPivotController::Shake(float Strenght) {
    if (CameraShakeWhenShooting) rotX += CameraShakeSensibility * Strenght;
}
