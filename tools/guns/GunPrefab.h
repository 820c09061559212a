#pragma once
// The files of one gun: the hand prefab, the pickup prefab (layer 14, with a collider) and the
// values file weapons/<id>.json that the weapon component reads; and the player's weapon pivot
// with one hand position per gun.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "tools/guns/GunDesign.h"
#include "tools/guns/GunModel.h"

namespace guns {

class GunPrefab {
public:
    static constexpr int kPickupLayer = 14;  // loose weapons lie on "Weapon"

    static std::string BodyMesh(const GunDesign& d) { return "weapons/" + d.id + ".mesh.json"; }
    static std::string SliderMesh(const GunDesign& d) { return "weapons/" + d.id + "_slider.mesh.json"; }
    static std::string HandPrefab(const GunDesign& d) { return "weapons/" + d.id + ".prefab.json"; }
    static std::string PickupPrefab(const GunDesign& d) { return "weapons/" + d.id + "_pickup.prefab.json"; }
    static std::string Values(const GunDesign& d) { return "weapons/" + d.id + ".json"; }
    static constexpr const char* kMaterial = "weapons/gun.material.json";

    static nlohmann::json Hand(const GunDesign& d, const GunModel& m);
    static nlohmann::json Pickup(const GunDesign& d, const GunModel& m);
    static nlohmann::json ValuesFile(const GunDesign& d, const GunModel& m);
    // handRotation: the right hand bone's rotation in pivot space that lets the fist hang
    // straight down around a grip.
    static nlohmann::json Pivot(const std::vector<GunDesign>& all, const engine::Quaternion& handRotation);
    static nlohmann::json PivotValues(const std::vector<GunDesign>& all, const engine::Quaternion& handRotation);
    static std::string PositionName(const GunDesign& d) { return d.objectName + " Position"; }
};

}  // namespace guns
