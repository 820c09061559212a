#pragma once
// A breakable prop: a bullet (trigger or contact, also while the contact lasts) or any body
// faster than 5 m/s swaps it for its broken version, a template of loose fragments that goes after
// TimeToDestroy seconds. A break can start the camera rig's slow motion, also (a second time)
// when the player is in a jump.
#include "engine/core/Vector3.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"

class DestructibleObject : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    float Strength = 0.f;                     // kept for scene data; no operation reads it
    engine::PrefabRef FracturedObject;        // the broken version
    engine::Vector3 PositionOffset{0, 0, 0};  // m, the broken version's offset from the prop
    float TimeToDestroy = 15.f;               // s the broken version lives
    bool IsFractured = false;                 // the prop has broken
    bool DoSlowmotionWhenDestroy = false;     // slow motion on every break
    bool DoSlowmotionWhenPlayerIsJumping = false;  // slow motion when the player is in a jump

    static constexpr float kBreakSpeed = 5.f;  // m/s a body must exceed to break the prop

    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

    engine::Routine _DestroyObject();
};
