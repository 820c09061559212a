#pragma once
// Puts a defeat cut-scene object (a camera, the celebrating figure) where the fight ended each
// time it is switched on. The main attacker follows the player through the whole city, so the
// stunned copy can lie anywhere: a camera left where the level designer placed it would film an
// empty street. The offset is read in the anchor's own frame (its facing turns it).
#include "engine/core/Vector3.h"
#include "engine/scene/SceneModule.h"

class CutSceneAnchor : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    bool onPlayer = false;            // false: the stunned attacker spawned last; true: the player
    engine::Vector3 offset;           // m, in the anchor's frame (+z the way it faces)
    engine::Vector3 rotation;         // deg (pitch, yaw, roll), in the anchor's frame

    void OnEnable() override;

    // Where the object goes for an anchor at `at` facing `facing`.
    static void PlaceAt(engine::Transform* self, const engine::Vector3& at, const engine::Quaternion& facing,
                        const engine::Vector3& offset, const engine::Vector3& rotation);

private:
    bool warned_ = false;
};
