#pragma once
// The hit test of an enemy's bullet: each frame it turns its short detection ray toward the player
// (yaw only) and, when that ray meets the player, costs it one health point and goes. The bullet's
// path is its rigid body's velocity; turning only aims the ray.
#include "engine/physics/RaycastHit.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"

class BulletDetectsPlayer : public engine::Component {
public:
    // Scene data.
    engine::LayerMask layerToDetect;        // layers the 0.5 m detection ray can hit
    engine::PrefabRef playerHitParticle;    // effect spawned where the bullet strikes the player

    void Update() override;

    static constexpr float kRayLength = 0.5f;  // m

private:
    engine::Ref<engine::GameObject> player;  // the object tagged "Player", refreshed every frame
    engine::RaycastHit hit;
};
