#pragma once
// The object a gun spawns at its muzzle for each shot or shotgun pellet. The gun has already
// picked the target point with its camera ray and hands it over (FinalPoint, with the surface
// normal in DestroyBulletRotation); the bullet gets there as a free body, along a calculated
// line or by jumping, then leaves an impact effect (and, unless physical, a hole parented to
// what it hit) and goes. Other bullets and the player are passed through.
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"

class Bullet : public engine::Component {
public:
    enum class BulletMovementType { Physics = 0, Calculated = 1, Teleport = 2 };

    // ---- Scene data -----------------------------------------------------------------------
    engine::Ref<engine::Rigidbody> rb;                    // the bullet's own body (start)
    float BulletVelocity = 0.f;                           // m/s
    float setDamage = 0.f;                                // damage value of the template; nothing reads it
    engine::PrefabRef DestroyBulletParticle;              // impact effect (lives 2 s)
    engine::PrefabRef BulletHole;                         // hole left on the surface (lives 10 s)
    engine::Vector3 DestroyBulletRotation;                // hit surface normal; zero after a miss
    BulletMovementType MovementType = BulletMovementType::Physics;
    engine::Vector3 FinalPoint;                           // m, target point; zero = none

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void DestroyBullet();

    // FinalPoint counts as set when it is not the zero vector (engine equality).
    bool HasFinalPoint() const;
    bool AtFinalPoint() const;

    // s an impact effect and a hole live.
    static constexpr float kImpactLifetime = 2.f;
    static constexpr float kHoleLifetime = 10.f;

private:
    void Impact(engine::Transform* hitTransform);
    bool destroyScheduled_ = false;
    bool done_ = false;  // the impact ran; later contacts of the same step are ignored
};
