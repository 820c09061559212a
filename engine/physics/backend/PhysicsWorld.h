#pragma once
// The Bullet world behind the physics components of the active scene. Components register on
// enable and leave on disable; structural work (shapes, compounds, joints) is done lazily
// before the next step or query. One world exists while a scene has physics in it; a scene
// unload drops it whole.
//
// Sections (files):
//   PhysicsWorld.cpp   lifetime, registration, structure (shapes, compounds, mass), sync
//   PhysicsStep.cpp    one step: pre-step sync, wheels, simulate, write-back, notifications
//   PhysicsQueries.cpp rays, sweeps and overlaps
//   PhysicsWheels.cpp  wheel suspension and tyre forces
//   PhysicsJoints.cpp  joints
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DebugLine.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsStats.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/LayerMask.h"

namespace engine::physics_detail {

struct BodyProxy;

// What of a collider's data its built shape was made from; any difference rebuilds it.
struct ColliderSnapshot {
    bool isTrigger = false;
    float friction = 0, bounciness = 0;
    Vector3 center{0, 0, 0}, size{0, 0, 0};
    float radius = 0, height = 0;
    int direction = 0;
    bool convex = false;
    unsigned meshVersion = 0;
    Vector3 scale{1, 1, 1};
    int layer = 0;
    bool operator==(const ColliderSnapshot&) const = default;
};

struct BodySnapshot {
    float mass = 0, drag = 0, angularDrag = 0;
    bool useGravity = true, isKinematic = false;
    int ccd = 0, constraints = 0, layer = 0;
    bool customCom = false;
    Vector3 com{0, 0, 0};
    float stepLength = 0;
    bool operator==(const BodySnapshot&) const = default;
};

enum ObjectKind : int { kKindBody = 1, kKindCollider = 2 };

struct ColliderProxy {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, cached (a component keeps its object)
    // Whether notifications have anyone to go to, kept until the objects' components change.
    bool listens = false;
    size_t listenKey = ~size_t{0};
    uint64_t id = 0;
    BodyProxy* body = nullptr;  // owning body (solid part or satellite), null = static
    int childIndex = -1;        // index in the body's compound when a solid part
    bool built = false;
    ColliderSnapshot applied;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btVector3> meshVertices;  // owned triangle data for concave shapes
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btRigidBody> object;  // own collision object (static or satellite)
    btTransform localToObject;            // shape pose in the body object's frame (solid parts, satellites)
    // The same pose from the local poses between collider and body when it was last applied: what
    // a step compares against to see whether the part really moved on its body.
    btTransform partInBody;
    // For a part on a direct child of its body's object: the local values the part pose was last
    // worked out from and found unchanged, so the same values need no second look.
    bool partKnown = false;
    Vector3 knownPosition, knownScale, knownBodyScale;
    Quaternion knownRotation;
    bool movingStatic = false;

    bool IsSatellite() const { return object && body; }
    bool IsStatic() const { return object && !body; }
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // shape while it has no solid collider
    std::vector<ColliderProxy*> solids;          // by compound child index
    std::vector<ColliderProxy*> satellites;
    BodySnapshot applied;
    btVector3 comLocal{0, 0, 0};                 // centre of mass in the object's frame
    bool dirty = true;                           // compound or mass needs rebuilding
    bool inWorld = false;
    bool hasPendingMove = false;
    btTransform pendingMove;
    int wheelCount = 0;
    btVector3 velocityBefore{0, 0, 0};  // at the start of the last step (impact speeds)
    // A kinematic body not moved before a step rests through it (asleep to Bullet, no velocity),
    // so its bounds and velocity are not worked out again until it moves (PhysicsStep.cpp).
    bool resting = false;

    // Rotation freezes act about the body's own axes: the inverse inertia about a frozen axis is
    // zero, and this takes the spin about the frozen axes out of a world angular velocity.
    btVector3 WithoutFrozenSpin(const btVector3& w) const;
};

struct JointProxy {
    Joint* joint = nullptr;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    bool dirty = true;
};

// A pair of colliders that touch (or overlap, for triggers), keyed by instance ids.
struct PairKey {
    uint64_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};
struct PairState {
    Ref<Collider> a, b;
    bool trigger = false;
    std::vector<const btPersistentManifold*> manifolds;  // this step's, for contact details
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the active scene, made on first use (and its frame system registered).
    static PhysicsWorld& Get();
    static PhysicsWorld* Existing();
    static void Drop();  // scene unload: everything goes, no notifications

    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddWheel(WheelCollider* w);
    void RemoveWheel(WheelCollider* w);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);

    // Builds what registration left pending (queries call it too).
    void RefreshStructure();
    void MarkStructureDirty() { structureDirty_ = true; }
    void Step(float dt);

    // Queries (PhysicsQueries.cpp).
    struct QueryFilter {
        LayerMask mask;
        bool triggers = true;
        const BodyProxy* excludeBody = nullptr;
    };
    bool RayClosest(const btVector3& from, const btVector3& to, const QueryFilter& f, RaycastHit& hit);
    // The same query through Bullet's own broadphase ray walk: what RayClosest must always equal.
    bool RayClosestByBullet(const btVector3& from, const btVector3& to, const QueryFilter& f, RaycastHit& hit);
    std::vector<RaycastHit> RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f);
    bool SphereSweep(const btVector3& from, const btVector3& to, float radius, const QueryFilter& f, RaycastHit& hit);
    // Several sweeps over one broadphase walk; a request of radius 0 is skipped (empty hit).
    struct SweepRequest {
        btVector3 from, to;
        float radius;
    };
    int SphereSweepBatch(std::span<const SweepRequest> casts, const QueryFilter& f, std::span<RaycastHit> hits);
    std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                                   bool stopAtFirst);

    // Mapping from Bullet objects back to colliders.
    ColliderProxy* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    static BodyProxy* OwnerBody(const btCollisionObject* obj);
    static int LayerOf(const ColliderProxy& c);

    std::vector<DebugLine> DebugLines();
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    const PhysicsStats& stats() const { return stats_; }
    btDiscreteDynamicsWorld& world() { return *world_; }
    void ApplyGravity();

    // Notifications for a collider leaving the world while it overlaps others.
    void EndPairsOf(Collider* c);

private:
    friend class WheelSim;
    // Structure.
    void BuildColliderShape(ColliderProxy& p);
    void PlaceCollider(ColliderProxy& p);
    void DetachCollider(ColliderProxy& p);
    void AttachCollider(ColliderProxy& p);
    void RebuildBody(BodyProxy& b);
    void ApplyBodySettings(BodyProxy& b);
    void RemoveBodyFromWorld(BodyProxy& b);
    void AddBodyToWorld(BodyProxy& b);
    void AddColliderObject(ColliderProxy& p);
    void RemoveColliderObject(ColliderProxy& p);
    BodyProxy* FindBodyFor(Collider* c);
    BodySnapshot SnapshotOf(const Rigidbody& rb) const;
    ColliderSnapshot SnapshotOf(const Collider& c) const;
    // Same, with the scale taken from the last build (for transforms that did not change).
    ColliderSnapshot SnapshotKeepingScale(const Collider& c, const Vector3& scale) const;
    btTransform ObjectPose(const Transform& t) const;
    btTransform ShapePoseInWorld(const ColliderProxy& p) const;
    // The shape pose in its body object's frame, composed from the local poses between the two.
    static btTransform PartPoseInBody(const ColliderProxy& p);
    static bool SamePartPose(const btTransform& x, const btTransform& y);
    btTransform BodyWorldPose(const BodyProxy& b) const;

    // Step parts (PhysicsStep.cpp).
    void SyncBeforeStep(float dt);
    void RestIfStill(BodyProxy& b);
    void WakeFromRest(BodyProxy& b);
    void WriteBack();
    void UpdateSatellites();
    void CollectPairs(std::map<PairKey, PairState>& out);
    void DeliverNotifications();

    // Joints (PhysicsJoints.cpp).
    void BuildJoint(JointProxy& j);
    void DropJointConstraint(JointProxy& j);
    void CheckBrokenJoints();
    void RebuildRestingTreeIfGrown();
    void WalkRayClosest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<std::unique_ptr<JointProxy>> joints_;
    std::vector<WheelCollider*> wheels_;
    std::vector<ColliderProxy*> pendingColliders_;
    bool structureDirty_ = true;
    float lastStep_ = 0.02f;
    uint64_t hierarchySeen_ = ~uint64_t{0};  // hierarchy epoch at the last pre-step sync

    std::map<PairKey, PairState> pairs_;
    PhysicsStats stats_;
    // Leaves the resting-proxy tree had at its last whole rebuild (or fewest since); it is built
    // again once it has grown by a quarter and a batch beyond that.
    static constexpr int kRestingTreeMinLeaves = 64;
    int restingLeavesAtBuild_ = 0;
    std::vector<const btBroadphaseProxy*> sweepCandidates_;  // scratch of SphereSweepBatch
    std::vector<const btDbvtNode*> rayStack_;                 // scratch of WalkRayClosest
};

}  // namespace engine::physics_detail
