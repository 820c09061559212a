#pragma once
// Small value types shared by the physics components and queries.
#include <cstdint>

namespace engine {

// How a body is kept from tunnelling through thin geometry at speed.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

// How a force or torque is applied: as a force (N, over the step) or an impulse (N*s, at once),
// or as the mass-independent forms (acceleration m/s^2, velocity change m/s).
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

// Whether one query sees trigger colliders: the project-wide setting, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Freeze flags of a rigid body, combined as bits. Position freezes hold world axes; rotation
// freezes hold the body's own axes (FreezeRotationZ keeps a vehicle from rolling about its own
// forward axis whichever way it heads).
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 1 << 1;
constexpr int FreezePositionY = 1 << 2;
constexpr int FreezePositionZ = 1 << 3;
constexpr int FreezeRotationX = 1 << 4;
constexpr int FreezeRotationY = 1 << 5;
constexpr int FreezeRotationZ = 1 << 6;
constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

}  // namespace engine
