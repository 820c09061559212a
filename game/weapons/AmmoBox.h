#pragma once
// A trigger volume in the level that adds reserve bullets to the gun in the player's hand. A box
// for one gun is used up by that gun; a box for every gun (-1) stays and gives on every entry.
#include "engine/scene/SceneModule.h"

class AmmoBox : public engine::Component {
public:
    // Scene data.
    int AmmoCount = 32;       // reserve bullets given per entry
    int WeaponSwitchID = -1;  // the gun this box fits; -1 fits every gun

    void OnTriggerEnter(engine::Collider* other) override;
};
