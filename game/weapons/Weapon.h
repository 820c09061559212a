#pragma once
// A firearm: on every gun in the player's hand and on every gun lying in the level. This holds
// the gun's scene data that the player and the camera rig read; the firing, spread, recoil and
// reload behaviour join the class in their own files.
#include "engine/core/Vector3.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SceneModule.h"

enum class WeaponFireMode { Auto = 0, SemiAuto = 1, BoltAction = 2, Shotgun = 3 };
enum class WeaponAimMode { None = 0, CameraApproach = 1, Scope = 2 };

class Weapon : public engine::Component {
public:
    // Scene data.
    engine::LayerMask CrosshairHitMask;                  // layers the shot ray can hit; copied from the player at start
    std::string WeaponName;                              // shown on the head-up display
    int WeaponSwitchID = 0;                              // index of the matching gun in the player's Weapons
    int WeaponPositionID = 0;                            // index of this gun's hand position
    bool Unlocked = false;                               // the gun can be switched to
    WeaponFireMode FireMode = WeaponFireMode::Auto;
    WeaponAimMode AimMode = WeaponAimMode::None;         // None forbids aiming
    engine::Vector3 CameraAimingPosition{0, 0.1f, -0.2f};  // m: x gun right, y gun up, z rig forward
    float CameraFOV = 30.f;                              // deg, field of view while aiming
    bool CanShoot = false;                               // the gun is ready to fire

    // The first gun in the loaded scene, cached until it goes.
    static Weapon* Instance();

private:
    static inline engine::Ref<Weapon> instance;
};
