#pragma once
// The physics module's public face: the components, and the scene-wide queries and settings.
// Queries take a layer mask and whether they see triggers (the project setting by default).
// Rays and sweeps ignore colliders that contain their start point; overlap tests report every
// collider they touch, the caller's own included.
#include <span>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/DebugLine.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsEnums.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsStats.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCastQuery.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/LayerMask.h"

namespace engine {

class Physics {
public:
    // Every layer but "Ignore Raycast" (2).
    static constexpr LayerMask kDefaultRaycastLayers = LayerMask(~(1u << 2));

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Closest hit along the ray within maxDistance (m); direction need not be unit length.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The closest hit between two points.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         LayerMask mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, LayerMask mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along the ray; the hit distance is how far its centre travelled.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sphere casts that lie close together (a character's feet and body) answered in one go:
    // the colliders about all of them come from one broadphase walk, and each cast is swept
    // against just those. hits[i] is exactly what SphereCast gives for casts[i] (an empty hit
    // for a miss or a refused cast); hits needs room for every cast. Returns how many hit.
    static int SphereCastBatch(std::span<const SphereCastQuery> casts, std::span<RaycastHit> hits,
                               LayerMask mask = kDefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching an oriented box (half extents in m, in the box's own axes).
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = Quaternion::identity(),
                                             LayerMask mask = LayerMask::Everything(),
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                         const Quaternion& orientation = Quaternion::identity(),
                         LayerMask mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                LayerMask mask = LayerMask::Everything(),
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Runs one physics step of dt seconds now (the frame loop does this itself; for tools).
    static void Simulate(float dt);
    // Bodies, colliders and joints in the world of the active scene.
    static int bodyCount();
    static int colliderCount();
    // Structural work of the active scene's world so far (zeros when it has none).
    static PhysicsStats stats();

    // The developer overlay's view: collider outlines and contacts of the last step.
    static bool debugDrawEnabled();
    static void SetDebugDrawEnabled(bool on);
    static std::vector<DebugLine> DebugLines();

    static constexpr float kInfinity = 1e30f;
};

}  // namespace engine
