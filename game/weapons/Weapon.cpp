#include "game/weapons/Weapon.h"

#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_ENUM(WeaponFireMode, "WeaponFireMode", {{"Auto", 0}, {"SemiAuto", 1}, {"BoltAction", 2}, {"Shotgun", 3}});
BRAWLER_ENUM(WeaponAimMode, "WeaponAimMode", {{"None", 0}, {"CameraApproach", 1}, {"Scope", 2}});

BRAWLER_COMPONENT(Weapon, Component) {
    r.Field("CrosshairHitMask", &Weapon::CrosshairHitMask);
    r.Field("WeaponName", &Weapon::WeaponName);
    r.Field("WeaponSwitchID", &Weapon::WeaponSwitchID);
    r.Field("WeaponPositionID", &Weapon::WeaponPositionID);
    r.Field("Unlocked", &Weapon::Unlocked);
    r.Field("FireMode", &Weapon::FireMode);
    r.Field("AimMode", &Weapon::AimMode);
    r.Field("CameraAimingPosition", &Weapon::CameraAimingPosition);
    r.Field("CameraFOV", &Weapon::CameraFOV);
    r.Field("CanShoot", &Weapon::CanShoot);
}

Weapon* Weapon::Instance() {
    if (!instance) instance = FindObjectOfType<Weapon>();
    return instance.get();
}
