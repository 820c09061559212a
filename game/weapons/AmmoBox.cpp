/*
 * Adds reserve bullets to the gun the player is holding when they enter the trigger, and removes
 * the box when its id equals that gun's.
 */
#include "game/weapons/AmmoBox.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"

using namespace engine;

BRAWLER_COMPONENT(AmmoBox, Component) {
    r.Field("AmmoCount", &AmmoBox::AmmoCount);
    r.Field("WeaponSwitchID", &AmmoBox::WeaponSwitchID);
}

void AmmoBox::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    ThirdPersonController* player = other->gameObject()->GetComponent<ThirdPersonController>();
    // A player without a gun in hand takes nothing, and the box stays for a later entry.
    if (!player || !player->IsArmed || !player->WeaponInUse) return;
    Weapon& w = *player->WeaponInUse;
    if (w.WeaponSwitchID == WeaponSwitchID) w.TotalBullets += AmmoCount;
    if (WeaponSwitchID == -1) w.TotalBullets += AmmoCount;
    if (w.WeaponSwitchID == WeaponSwitchID) Destroy(gameObject());
}
