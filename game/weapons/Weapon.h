#pragma once
// A firearm: on every gun in the player's hand and on every gun lying in the level for pickup.
// It owns the gun's own behaviour: readiness and fire rate, the spread that grows with each shot
// and falls back over time, the shot (a ray from the view camera picks the target point, then a
// bullet is spawned at the muzzle), shotgun pellets, muzzle flash, sound, the breech and the
// recoil of the hand position, casings, and the reload arithmetic. The player's controller
// decides when to pull the trigger, when to reload and which gun is in the hand.
//
// The head-up display reads WeaponName, BulletsAmounts, TotalBullets, ShotErrorProbability
// (the crosshair size), AimMode and ScopeTexture; the accessors below give them read-only.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Vector3.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Sprite.h"

namespace engine {
class AudioSource;
}
class CamPivotController;
class WeaponAimRotationCenter;

enum class WeaponFireMode { Auto = 0, SemiAuto = 1, BoltAction = 2, Shotgun = 3 };
enum class WeaponAimMode { None = 0, CameraApproach = 1, Scope = 2 };

class Weapon : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    engine::LayerMask CrosshairHitMask;                  // layers the shot ray can hit; copied from the player at start
    engine::Ref<WeaponAimRotationCenter> WeaponAimPositions;  // hand positions of all guns (start: first in scene)
    engine::Ref<CamPivotController> MyPivotCamera;       // the camera rig (start: first in scene)
    engine::Ref<engine::Transform> MyCamera;             // the view camera's transform (start: the rig's mCamera)
    std::string WeaponName;                              // shown on the head-up display
    int WeaponSwitchID = 0;                              // index of the matching gun in the player's Weapons
    int WeaponPositionID = 0;                            // index of this gun's hand position
    bool Unlocked = false;                               // the gun can be switched to
    int BulletsPerMagazine = 10;                         // magazine size
    int TotalBullets = 150;                              // reserve bullets outside the magazine
    int BulletsAmounts = 10;                             // bullets in the magazine
    float Fire_Rate = 0.3f;                              // s from one shot until ready again
    float CurrentFireRateToShoot = 0.f;                  // s since the last shot while not ready (start: Fire_Rate)
    float Precision = 0.5f;                              // per second, rate at which the spread falls to 0
    float LossOfAccuracyPerShot = 1.f;                   // spread added per shot; shotgun pellet scatter
    float ShotErrorProbability = 0.f;                    // current spread (>= 0); the crosshair size
    engine::PrefabRef BulletPrefab;                      // bullet spawned per shot or pellet
    engine::PrefabRef MuzzleFlashParticlePrefab;         // muzzle flash, parented to the gun
    engine::Ref<engine::Transform> Shoot_Position;       // the muzzle: spawn point and direction of bullets
    WeaponFireMode FireMode = WeaponFireMode::Auto;
    WeaponAimMode AimMode = WeaponAimMode::None;         // None forbids aiming
    engine::Vector3 CameraAimingPosition{0, 0.1f, -0.2f};  // m: x gun right, y gun up, z rig forward
    engine::AssetRef<engine::Sprite> ScopeTexture;       // overlay while aiming in Scope mode
    float CameraFOV = 30.f;                              // deg, field of view while aiming
    bool CanShoot = false;                               // the gun is ready to fire
    bool IsShooted = false;                              // a shot since the gun last became ready
    bool GenerateProceduralAnimation = true;             // breech, recoil and return animation
    float RecoilForce = 0.1f;                            // m, backward kick of the hand position; scales the camera kick
    float RecoilForceRotation = 20.f;                    // deg, turn of the hand position per shot
    engine::Ref<engine::Transform> GunSlider;            // the sliding breech; also where casings leave
    float SliderMovementOffset = 0.f;                    // m, breech jump back per shot (local z)
    engine::Vector3 SliderStartLocalPosition;            // m, the breech's rest position (start)
    engine::PrefabRef BulletCasingPrefab;                // ejected casing
    engine::Ref<engine::Transform> IK_Position_LeftHand; // left-hand target on the gun
    engine::AssetRef<engine::AudioClip> ShootAudio;      // shot sound
    engine::AssetRef<engine::AudioClip> ReloadAudio;     // reload sound

    // ---- Operations ------------------------------------------------------------------------
    // The cached gun, or the first Weapon in the loaded scene when the cache is empty or gone.
    static Weapon* Instance();

    void Start() override;
    void Update() override;

    void WeaponControl();        // readiness, empty magazine, spread recovery
    void ProceduralAnimation();  // hand position and breech return to rest
    void PullTrigger();          // fire if ready
    void Shot();                 // one shot or one shotgun blast, unconditionally (callers test the magazine)
    void EmitBulletCasing();
    void WeaponRecoil();         // scheduled 0.06 s after each shot
    void Reload();               // reserve into magazine

    // Read-only views for the head-up display.
    const std::string& weaponName() const { return WeaponName; }
    int bulletsInMagazine() const { return BulletsAmounts; }
    int reserveBullets() const { return TotalBullets; }
    int magazineSize() const { return BulletsPerMagazine; }
    float crosshairSpread() const { return ShotErrorProbability; }  // 0 = rested; grows per shot
    bool canAim() const { return AimMode != WeaponAimMode::None; }

    // Ammunition arithmetic, shared by Reload and its tests: the magazine is set from the
    // reserve (a full magazine when the reserve holds one), the rest in the gun is dropped.
    static void ReloadCounts(int& magazine, int& reserve, int magazineSize);

    // How many bullets one blast of a shotgun spawns.
    static constexpr int kShotgunPellets = 6;
    // m, reach of the view-camera ray that picks the target point.
    static constexpr float kShotRange = 500.f;

private:
    void FireOne(const engine::Vector3& direction, bool pellet);
    engine::Vector3 RayOrigin() const;
    engine::Transform* HandPosition();  // null (warned once) when WeaponPositionID names no entry
    void SpawnBullet(const engine::Vector3& at, const engine::Quaternion& rotation, bool hit,
                     const engine::Vector3& point, const engine::Vector3& normal);
    void WarnOnce(unsigned bit, const std::string& what);

    static inline engine::Ref<Weapon> instance;
    engine::Ref<engine::AudioSource> audio_;
    unsigned warned_ = 0;  // one diagnostic per kind of missing reference
};
