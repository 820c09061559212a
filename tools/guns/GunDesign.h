#pragma once
// What makes one gun itself: its look (built by GunCatalog) and the per-gun values the weapon
// component will read from weapons/<id>.json. Names of the values are the weapon's field names.
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace guns {

struct GunDesign {
    std::string id;                 // file stem: "pistol"
    std::string objectName;         // prefab root: "Pistol"
    std::string WeaponName;         // shown on the HUD
    int WeaponSwitchID = 0;         // index in the player's hand list
    int WeaponPositionID = 0;       // index of its hand position on the weapon pivot
    int FireMode = 0;               // 0 Auto, 1 SemiAuto, 2 BoltAction, 3 Shotgun
    int AimMode = 1;                // 0 None, 1 CameraApproach, 2 Scope
    int BulletsPerMagazine = 10;
    int TotalBullets = 150;         // reserve
    float Fire_Rate = 0.3f;         // s between shots
    float Precision = 0.5f;         // per s: spread recovery
    float LossOfAccuracyPerShot = 1.0f;
    float damage = 10.0f;           // per bullet (pellet for the shotgun)
    float reloadTime = 1.5f;        // s of the reload clip
    float RecoilForce = 0.1f;       // m of hand kick per shot
    float RecoilForceRotation = 20.0f;  // deg of hand turn per shot
    float SliderMovementOffset = 0.0f;  // m the breech jumps back
    float CameraFOV = 30.0f;        // deg while aiming
    engine::Vector3 CameraAimingPosition{0.0f, 0.1f, -0.2f};
    int price = 0;                  // coins in the shop
    std::string casing;             // effects/<casing>.json
    std::string muzzleFlash;        // effects/<flash>.json
    std::string bullet;             // effects/<bullet>.json
    // Where the right hand holds it on the weapon pivot (pivot space: +Z is where the camera
    // looks, origin at the chest), m.
    engine::Vector3 handPosition;
};

}  // namespace guns
