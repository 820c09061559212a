#pragma once
// The companion on the player's weapon pivot: per gun, the transform at which the gun is held and
// that transform's rest pose, to which the gun's recoil returns. The five lists are parallel; the
// index is a gun's WeaponPositionID.
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/SceneModule.h"

class WeaponAimRotationCenter : public engine::Component {
public:
    // Scene data.
    int WeaponPositionsLengh = 0;                                   // number of entries
    std::vector<std::string> WeaponPositionName;                    // entry names, for level editing
    std::vector<engine::Ref<engine::Transform>> WeaponPositionTransform;  // hand position of each entry
    std::vector<int> ID;                                            // entry identifiers
    std::vector<engine::Vector3> _storedLocalPositions;             // m, rest local position of each entry
    std::vector<engine::Quaternion> _storedLocalRotations;          // rest local rotation of each entry

    void Start() override;

    // Level editing: add an entry (empty transform, zero rest pose) or remove one.
    void CreateWeaponPositionReference(const std::string& name);
    void RemoveWeaponPositionReference(int index);
    // Rest pose = the current local pose of each entry, from 0 up to the first empty transform.
    void StoreLocalTransform();

    // The hand position of entry index with a stored rest pose; null when there is none.
    engine::Transform* PositionTransform(int index) const;
};
