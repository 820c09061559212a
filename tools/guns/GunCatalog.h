#pragma once
// The five guns of the shop and the hand: a pistol, a machine pistol, an assault rifle, a
// bolt-action sniper rifle with a scope and a pump shotgun, each with its own silhouette,
// colours and handling values.
#include <vector>

#include "tools/guns/GunDesign.h"
#include "tools/guns/GunModel.h"

namespace guns {

class GunCatalog {
public:
    // In hand order: the index is the gun's WeaponSwitchID and WeaponPositionID.
    static std::vector<GunDesign> Designs();
    // The gun's meshes; unknown ids give an empty model.
    static GunModel Build(const GunDesign& design);

private:
    static GunModel Pistol();
    static GunModel MachinePistol();
    static GunModel AssaultRifle();
    static GunModel SniperRifle();
    static GunModel Shotgun();
};

}  // namespace guns
