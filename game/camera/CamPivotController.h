#pragma once
// The camera rig: a pivot object that follows the player, turns with the look input and carries
// the view camera on its first child (the second child marks the camera's rest pose; the level
// manager takes both from there). The rig also owns the game's slow motion: it is the one place
// that lowers the time scale and the physics step and brings them back.
//
// Where the work lives:
//   CamPivotController.cpp             start-up, look step, follow in the physics step, Shake
//   CamPivotController_Late.cpp        camera placement after all frame steps
//   CamPivotController_SlowMotion.cpp  DoSlowMotion, DisableSlowmotion, time-scale recovery
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class ThirdPersonController;
class Touchfield;
class GameManagerAndUI;

class CamPivotController : public engine::Component {
public:
    // Scene data and the rig's published state (other components read and write several of
    // these by name, so they keep their public place and their order).
    engine::Ref<ThirdPersonController> PlayerTarget;  // the followed player; set by the level manager
    engine::Ref<engine::Transform> SpineTarget;       // the player's spine bone, taken at start
    engine::Ref<engine::Camera> mCamera;              // the view camera: first camera on the rig or below
    float StartCameraFOV = 60.f;                      // deg, resting field of view (taken at start)
    bool IsMobile = false;                            // copy of the level manager's IsMobile (start)
    engine::Ref<Touchfield> touchfield;               // look field on "Touch" (touch devices)
    engine::Ref<Touchfield> touch_shootbutton;        // look field on "ShotButton" (touch devices)
    float MovementSpeed = 25.f;                       // per second: follow rate of the pivot
    bool CameraShakeWhenShooting = true;              // Shake and the punch/recoil kicks act
    float CameraShakeSensibility = 0.5f;              // factor of those kicks
    engine::LayerMask CameraCollisionLayer;           // walls the camera avoids on foot
    engine::LayerMask CameraCollisionDrivingLayer;    // walls the camera avoids while driving
    float RotationSpeed = 5.f;                        // deg per unit of look input
    float Distance = 3.f;                             // distance factor unarmed; m in the death view
    float IsArmedDistance = 1.f;                      // distance factor while armed
    float ActualDistance = 5.f;                       // current distance factor (eases to the above)
    int FPS_Limit = 60;                               // frames per second asked for at start
    float TargetHeight = 0.f;                         // m above the spine, along the player's up
    float StartTargetHeight = 0.f;                    // m, copy of TargetHeight at start
    float X_adjust = 0.6f;                            // m, shoulder offset to the right
    float Y_adjust = 0.45f;                           // m, shoulder offset upward
    bool Aiming = false;                              // the player's IsAiming at the last late step
    float DistanceCarDriving = 7.f;                   // m behind a car
    float DistanceMotocycleDriving = 7.f;             // m behind a motorcycle
    float TargetHeightDriving = 1.3f;                 // m (kept for scene data)
    float X_adjustDriving = 0.f;                      // m, sideways camera offset while driving
    float Y_adjustDriving = 0.f;                      // m, pivot height above the vehicle
    float Z_adjustDriving = 1.f;                      // m, pivot offset along the vehicle's forward
    bool VehicleCameraAutoRotation = false;           // driving: the view swings back behind the car
    float CurrentTimeToAutoRotation = 0.f;            // s without look input while driving
    float MinRotation = -80.f;                        // deg, lowest pitch target
    float MaxRotation = 80.f;                         // deg, highest pitch target
    float rotX = 0.f;                                 // deg, current pitch of the pivot
    float rotY = 0.f;                                 // deg, current yaw of the pivot
    float xmouse = 0.f;                               // this frame's pitch input
    float ymouse = 0.f;                               // this frame's yaw input
    float rotxtarget = 0.f;                           // deg, pitch target rotX eases toward
    bool EnableSlowmotion = true;                     // the per-frame time-scale recovery runs
    float SlowDownFactor = 0.05f;                     // time scale of the last slow motion
    float SlowDownLenght = 1.f;                       // s of real time to climb from 0 back to 1

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Slow motion: time scale and physics step drop to timescale (x 0.02 s), the time scale
    // climbs back by real time over duration, and DisableSlowmotion ends it after
    // duration x 0.4 s of game time.
    void DoSlowMotion(float timescale, float duration);
    void DisableSlowmotion();
    // Pitch kick (recoil); the look step eases it away.
    void Shake(float Strenght);

    // The physics step length outside slow motion (s).
    static constexpr float kNormalFixedStep = 0.02f;

private:
    void LookStep();
    void RecoverTimeScale();
    void ShoulderView(engine::Transform& cam);
    void AimViewAndFieldOfView(engine::Camera& cam);
    void DeathView(engine::Transform& cam);
    void DrivingView(engine::Transform& cam);
    void WallAvoidance(engine::Transform& cam);
    float LookSensitivity(const GameManagerAndUI& game) const;
    engine::Camera* FindViewCamera() const;

    // One diagnostic per rig for each kind of bad data met every frame.
    bool warnedNoSpine_ = false;
    bool warnedNoSlider_ = false;
    // A DisableSlowmotion is scheduled and has not run yet.
    bool slowMotionPending_ = false;
};
