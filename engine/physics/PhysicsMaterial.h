#pragma once
// Surface response of a collider. Where two colliders touch, the friction values are averaged
// and the larger bounciness wins.
namespace engine {

struct PhysicsMaterial {
    float friction = 0.6f;    // 0.. (Coulomb coefficient)
    float bounciness = 0.0f;  // 0..1 (share of the normal speed kept after an impact)
};

}  // namespace engine
