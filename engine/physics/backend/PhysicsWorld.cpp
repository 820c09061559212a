// Lifetime, registration and structure of the Bullet world: shapes from collider data,
// compounds and mass of bodies, collision objects of static colliders and of the colliders that
// ride on a body without being part of its mass (triggers, concave meshes of kinematic bodies).
#include "engine/physics/backend/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {
namespace {

// A function-local static is built on first use, so it does not depend on the order in which other
// files' statics start. Callers get a reference because Get() fills the pointer and Drop() empties
// it.
std::unique_ptr<PhysicsWorld>& instance() {
    static std::unique_ptr<PhysicsWorld> w;
    return w;
}

// What PairFilter needs to know about either kind of collision object. The defaults describe a
// static solid on layer 0.
struct ObjectInfo {
    int layer = 0;
    const BodyProxy* owner = nullptr;
    bool hasBody = false;
    bool dynamic = false;
    bool trigger = false;
    bool placeholder = false;
};

// Relies on the user index and pointer that AddBody and AddColliderObject set. Layer, trigger and
// kinematic state come from the applied snapshot, not from the live component, so a change counts
// only once the snapshot is renewed.
ObjectInfo InfoOf(const btCollisionObject* o) {
    ObjectInfo info;
    if (o->getUserIndex() == kKindBody) {
        auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        info.layer = b->applied.layer;
        info.owner = b;
        info.hasBody = true;
        info.dynamic = !b->applied.isKinematic;
        // A body without solid parts still carries its small placeholder sphere; flagged here, it
        // collides with nothing.
        info.placeholder = b->solids.empty();
    } else if (o->getUserIndex() == kKindCollider) {
        auto* c = static_cast<const ColliderProxy*>(o->getUserPointer());
        info.layer = c->applied.layer;
        info.owner = c->body;
        info.hasBody = c->body != nullptr;
        info.dynamic = false;  // satellites move with their body but carry no mass
        info.trigger = c->applied.isTrigger;
    } else {
        info.placeholder = true;  // query shapes and anything foreign
    }
    return info;
}

// Which pairs the broadphase hands to the narrowphase: the layer matrix, never a body with its
// own parts, triggers only when a body is involved, solid contacts only when one side moves
// under the simulation.
class PairFilter final : public btOverlapFilterCallback {
public:
    // Some cases: a static trigger and a static solid give no pair; a static trigger and a
    // kinematic body do; two kinematic solids do not, since neither side is dynamic; a dynamic
    // body and a static floor do, if their layers collide.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        ObjectInfo a = InfoOf(o0), b = InfoOf(o1);
        if (a.placeholder || b.placeholder) return false;
        if (a.owner && a.owner == b.owner) return false;
        if (!PhysicsSettings::Current().LayersCollide(a.layer, b.layer)) return false;
        if (a.trigger || b.trigger) return a.hasBody || b.hasBody;
        return a.dynamic || b.dynamic;
    }
};

// Weighs the parts of a body against each other; RebuildBody uses only ratios of these numbers.
// Boxes and hulls count as their bounding box, so a hull weighs in above its true volume. A
// capsule with radius 0.5 and half height 0.5 gives 0.785 for the cylinder plus 0.524 for the
// caps, about 1.309.
float ShapeVolume(const btCollisionShape* s) {
    btVector3 mn, mx;
    s->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    float box = std::max(1e-9f, e.x() * e.y() * e.z());
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            return 4.f / 3.f * SIMD_PI * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            float r = c->getRadius();
            return SIMD_PI * r * r * 2.f * c->getHalfHeight() + 4.f / 3.f * SIMD_PI * r * r * r;
        }
        default:
            return box;
    }
}

// Mirroring does not change a size, and the floor keeps a flattened axis from giving a shape
// without thickness: a scale of (-2, 0, 1) becomes (2, 0.0001, 1).
Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::max(1e-4f, std::fabs(s.x)), std::max(1e-4f, std::fabs(s.y)), std::max(1e-4f, std::fabs(s.z))};
}

}  // namespace

// ---- lifetime ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() {
    // The Bullet world keeps raw pointers to these helpers, so they have to exist before it and
    // outlive it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders are moved by hand only; their bounds are refreshed when they move.
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = std::clamp(PhysicsSettings::Current().solverIterations, 1, 100);
    ApplyGravity();
}

// Constraints go first because they refer to bodies. Components can outlive the world, so their
// proxy pointers are cleared before the proxies are freed.
PhysicsWorld::~PhysicsWorld() {
    for (auto& j : joints_) {
        if (j->constraint) world_->removeConstraint(j->constraint.get());
        if (j->joint) j->joint->SetProxy(nullptr);
    }
    for (auto& c : colliders_) {
        // Solid parts of a body have no object of their own; they leave with the body's compound.
        if (c->object) world_->removeRigidBody(c->object.get());
        if (c->collider) c->collider->SetProxy(nullptr);
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        if (b->rb) b->rb->SetProxy(nullptr);
    }
    for (WheelCollider* w : wheels_) w->registered = false;
    joints_.clear();
    colliders_.clear();
    bodies_.clear();
    // Reset here, ahead of the member destructors, while the dispatcher, broadphase, solver and
    // configuration it points to are still alive.
    world_.reset();
}

// Creates the world on first use and again after a Drop(). The settings must be loaded first
// because the constructor reads the solver iterations and gravity, and the system must be
// registered or nothing would step the new world.
PhysicsWorld& PhysicsWorld::Get() {
    auto& w = instance();
    if (!w) {
        PhysicsSettings::Load();
        PhysicsSystem::EnsureRegistered();
        w = std::make_unique<PhysicsWorld>();
    }
    return *w;
}

PhysicsWorld* PhysicsWorld::Existing() { return instance().get(); }

// reset() clears the pointer before it runs the destructor, so Existing() already answers null
// while the world is being torn down. Without a world this does nothing.
void PhysicsWorld::Drop() { instance().reset(); }

void PhysicsWorld::ApplyGravity() { world_->setGravity(ToBt(PhysicsSettings::Current().gravity)); }

// ---- registration --------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody* rb) {
    // A body that already has a proxy is left alone. A new one is only prepared and marked dirty
    // here; it enters the Bullet world when RefreshStructure rebuilds it with its real mass and
    // shape.
    if (rb->proxy()) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = rb;
    b->transform = rb->transform();
    b->id = rb->GetInstanceID();
    // Bullet wants a shape at construction, before the parts are known. A body that never gets a
    // solid part keeps this sphere.
    b->placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, b->placeholder.get());
    b->body = std::make_unique<btRigidBody>(ci);
    b->body->setUserIndex(kKindBody);
    b->body->setUserPointer(b.get());
    b->body->setWorldTransform(ObjectPose(*rb->transform()));
    // Has to come before the collider loop: FindBodyFor recognises only bodies that have a proxy.
    rb->SetProxy(b.get());
    BodyProxy* raw = b.get();
    bodies_.push_back(std::move(b));
    // Colliders below it that were static or on a body further up now belong to it.
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(true)) {
        ColliderProxy* p = c->proxy();
        // A collider that is not built yet looks for its body when it is attached, so it needs no
        // move here.
        if (!p || !p->built) continue;
        // The nearest body wins. With a body on the root and this one on a child, colliders below
        // the child move over, while those under a still deeper body keep theirs.
        if (FindBodyFor(c) != p->body) {
            DetachCollider(*p);
            pendingColliders_.push_back(p);
        }
    }
    // Joints on this object, or connected to this body, need a constraint that refers to the new
    // Bullet body.
    for (auto& j : joints_)
        if (j->joint && (j->joint->gameObject() == rb->gameObject() || j->joint->connectedBody.get() == rb)) j->dirty = true;
    raw->dirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    BodyProxy* b = rb->proxy();
    if (!b) return;
    // The constraints go before the body they refer to. The joints stay registered and dirty, so
    // RefreshStructure handles them again.
    for (auto& j : joints_)
        if (j->a == b || j->b == b) {
            DropJointConstraint(*j);
            j->dirty = true;
        }
    // Walks the full collider list because DetachCollider erases from the body's own lists. The
    // colliders are queued again and end up on a body further up or as static ones.
    for (auto& c : colliders_)
        if (c->body == b) {
            DetachCollider(*c);
            pendingColliders_.push_back(c.get());
        }
    RemoveBodyFromWorld(*b);
    // Cleared before the next refresh, so FindBodyFor passes this body over when the queued
    // colliders look for an owner.
    rb->SetProxy(nullptr);
    std::erase_if(bodies_, [b](const std::unique_ptr<BodyProxy>& p) { return p.get() == b; });
    structureDirty_ = true;
}

// Only queues the collider: shape and owner are settled in RefreshStructure, when the bodies added
// in the meantime can be found too.
void PhysicsWorld::AddCollider(Collider* c) {
    if (c->proxy()) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = c;
    p->transform = c->transform();
    p->id = c->GetInstanceID();
    c->SetProxy(p.get());
    pendingColliders_.push_back(p.get());
    colliders_.push_back(std::move(p));
    structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (!c->proxy()) return;
    EndPairsOf(c);  // may run game code; look the proxy up again afterwards
    ColliderProxy* p = c->proxy();
    if (!p) return;
    // If the collider was a solid part, this marks its body dirty, and the next refresh works out
    // shape and mass without it.
    DetachCollider(*p);
    // The queue holds raw pointers; one left behind would make the next refresh read a deleted
    // proxy.
    std::erase(pendingColliders_, p);
    c->SetProxy(nullptr);
    std::erase_if(colliders_, [p](const std::unique_ptr<ColliderProxy>& q) { return q.get() == p; });
}

void PhysicsWorld::AddWheel(WheelCollider* w) {
    if (w->registered) return;
    w->registered = true;
    // A wheel that is registered again starts from the default state, not from the contact and
    // spin it had when it was removed.
    w->sim() = {};
    wheels_.push_back(w);
}

void PhysicsWorld::RemoveWheel(WheelCollider* w) {
    if (!w->registered) return;
    w->registered = false;
    // Stops a removed wheel from still counting as on the ground. The rest of its state stays
    // until AddWheel resets it.
    w->sim().grounded = false;
    std::erase(wheels_, w);
}

// ---- structure -----------------------------------------------------------------------------

BodyProxy* PhysicsWorld::FindBodyFor(Collider* c) {
    // Searches from the collider's own object upwards and returns the first body that has a proxy.
    // A Rigidbody without one is passed over and the search goes on to the parent. Null means the
    // collider is static.
    for (GameObject* go = c->gameObject(); go; go = go->ParentObject())
        for (auto& comp : go->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->proxy()) return rb->proxy();
    return nullptr;
}

BodySnapshot PhysicsWorld::SnapshotOf(const Rigidbody& rb) const {
    BodySnapshot s;
    s.mass = rb.mass;
    s.drag = rb.drag;
    s.angularDrag = rb.angularDrag;
    s.useGravity = rb.useGravity;
    s.isKinematic = rb.isKinematic;
    s.ccd = static_cast<int>(rb.collisionDetectionMode);
    s.constraints = rb.constraints;
    s.layer = rb.gameObject()->layer();
    s.customCom = rb.hasCustomCenterOfMass();
    s.com = rb.customCenterOfMass();
    // Part of the snapshot because RebuildBody turns drag into a Bullet damping value that depends
    // on the step length.
    s.stepLength = Time::fixedDeltaTime();
    return s;
}

ColliderSnapshot PhysicsWorld::SnapshotOf(const Collider& c) const {
    return SnapshotKeepingScale(c, AbsScale(*c.transform()));
}

// The scale is handed in so that a caller can keep one it already has instead of reading it from
// the transform. Fields that the shape kind does not use keep their defaults.
ColliderSnapshot PhysicsWorld::SnapshotKeepingScale(const Collider& c, const Vector3& scale) const {
    ColliderSnapshot s;
    s.isTrigger = c.isTrigger;
    s.friction = c.material.friction;
    s.bounciness = c.material.bounciness;
    s.layer = c.gameObject()->layer();
    s.scale = scale;
    switch (c.shapeKind()) {
        case ColliderShape::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            s.center = b.center;
            s.size = b.size;
            break;
        }
        case ColliderShape::Sphere: {
            auto& b = static_cast<const SphereCollider&>(c);
            s.center = b.center;
            s.radius = b.radius;
            break;
        }
        case ColliderShape::Capsule: {
            auto& b = static_cast<const CapsuleCollider&>(c);
            s.center = b.center;
            s.radius = b.radius;
            s.height = b.height;
            s.direction = b.direction;
            break;
        }
        case ColliderShape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            s.convex = m.convex;
            s.meshVersion = m.meshVersion();
            break;
        }
    }
    return s;
}

btTransform PhysicsWorld::ObjectPose(const Transform& t) const { return ToBt(t.position(), t.rotation()); }

// The centre goes through the full transform, scale included, but the pose carries only rotation
// and position, because the scale is already built into the shape. The centre comes from the
// snapshot, so that must be set first.
btTransform PhysicsWorld::ShapePoseInWorld(const ColliderProxy& p) const {
    const Transform& t = *p.collider->transform();
    Vector3 center = p.applied.center;
    return ToBt(t.TransformPoint(center), t.rotation());
}

btTransform PhysicsWorld::PartPoseInBody(const ColliderProxy& p) {
    // Composed from the local poses, not as the inverse body pose times the world pose: that
    // carries the rounding of where the body stands (tens of metres out), so an animated body
    // whose parts do not move on it would look changed on most steps.
    const Transform* body = p.body->transform;
    Vector3 pos = p.applied.center;
    Quaternion rot = Quaternion::identity();
    const Transform* t = p.transform;
    // Each level scales, turns and shifts the point into its parent's space. Without rotation, a
    // centre of (1, 0, 0) on a child with scale 2 at (0, 1, 0) becomes (2, 1, 0); a body scale of
    // 3 then makes it (6, 3, 0). A collider on the body's own object skips the loop.
    for (; t && t != body; t = t->parent()) {
        pos = t->localRotation() * Vector3::Scale(t->localScale(), pos) + t->localPosition();
        rot = t->localRotation() * rot;
    }
    pos = Vector3::Scale(body->lossyScale(), pos);
    return ToBt(pos, rot);
}

// The distance is squared, so 1e-10 allows 0.00001 units of movement; the rotation limit is a few
// hundredths of a degree. The absolute value is needed because q and -q are the same rotation.
bool PhysicsWorld::SamePartPose(const btTransform& x, const btTransform& y) {
    return x.getOrigin().distance2(y.getOrigin()) < 1e-10f &&
           std::fabs(x.getRotation().dot(y.getRotation())) > 1.f - 1e-7f;
}

// Bullet places a body by its centre of mass, the scene by the object's origin. An unrotated
// object at (10, 0, 0) with a centre of mass at (0, 1, 0) gives (10, 1, 0).
btTransform PhysicsWorld::BodyWorldPose(const BodyProxy& b) const {
    btTransform pose = ObjectPose(*b.rb->transform());
    return pose * btTransform(btQuaternion::getIdentity(), b.comLocal);
}

// Works from p.applied, so the snapshot must be fresh. p.shape stays null for a mesh collider
// without a mesh.
void PhysicsWorld::BuildColliderShape(ColliderProxy& p) {
    Collider& c = *p.collider;
    auto where = [&c] { return "collider on '" + c.transform()->Path() + "'"; };
    const ColliderSnapshot& s = p.applied;
    // The shape goes first: a triangle mesh shape points into meshArray, which in turn points into
    // the two vectors.
    p.shape.reset();
    p.meshArray.reset();
    p.meshVertices.clear();
    p.meshIndices.clear();
    // Also catches NaN and infinity. The check comes before scaling, so the substitute 0.001 is
    // scaled like any other size.
    auto positive = [&](float v, const char* field) {
        if (std::isfinite(v) && v > 0) return v;
        Diag::Error(where() + ": " + field + " must be positive; 0.001 used");
        return 0.001f;
    };
    switch (c.shapeKind()) {
        case ColliderShape::Box: {
            btVector3 half(positive(s.size.x, "size.x") * 0.5f * s.scale.x, positive(s.size.y, "size.y") * 0.5f * s.scale.y,
                           positive(s.size.z, "size.z") * 0.5f * s.scale.z);
            auto box = std::make_unique<btBoxShape>(half);
            // A margin larger than a fifth of the thinnest side would round the box off.
            box->setMargin(std::max(1e-4f, std::min(0.04f, 0.2f * half[half.minAxis()])));
            p.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere: {
            // A sphere cannot be stretched, so the largest axis counts: radius 0.5 with scale (1,
            // 2, 1) gives 1.
            float r = positive(s.radius, "radius") * std::max({s.scale.x, s.scale.y, s.scale.z});
            p.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ColliderShape::Capsule: {
            int dir = s.direction;
            if (dir < 0 || dir > 2) {
                Diag::Error(where() + ": direction must be 0, 1 or 2; 1 (Y) used");
                dir = 1;
            }
            float axisScale = dir == 0 ? s.scale.x : dir == 1 ? s.scale.y : s.scale.z;
            float other = dir == 0 ? std::max(s.scale.y, s.scale.z) : dir == 1 ? std::max(s.scale.x, s.scale.z)
                                                                               : std::max(s.scale.x, s.scale.y);
            float r = positive(s.radius, "radius") * other;
            // The height includes both caps, while Bullet takes only the straight part between
            // them. Height 2 with radius 0.5 leaves 1; height 0.5 with radius 0.5 would leave -0.5
            // and is held at 0, which is a sphere.
            float h = std::max(0.f, positive(s.height, "height") * axisScale - 2.f * r);
            if (dir == 0) p.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (dir == 1) p.shape = std::make_unique<btCapsuleShape>(r, h);
            else p.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            break;
        }
        case ColliderShape::Mesh: {
            auto& mc = static_cast<MeshCollider&>(c);
            const auto& mesh = mc.sharedMesh();
            if (!mesh) break;  // collides with nothing until it gets a mesh
            // Looked up here because AttachCollider fills in p.body only after this call.
            BodyProxy* body = FindBodyFor(&c);
            bool hull = s.convex;
            if (!hull && body && !body->rb->isKinematic) {
                Diag::Warning(where() + ": a non-convex mesh cannot move under the simulation; its convex hull is used");
                hull = true;
            }
            if (hull) {
                auto shape = std::make_unique<btConvexHullShape>();
                for (const Vector3& v : mesh->positions)
                    shape->addPoint(btVector3(v.x * s.scale.x, v.y * s.scale.y, v.z * s.scale.z), false);
                // The points were added without updating the bounds, so one pass here does it for
                // the whole hull.
                shape->recalcLocalAabb();
                shape->setMargin(0.01f);
                p.shape = std::move(shape);
            } else {
                // Bullet reads vertices and indices in place and does not copy them. The proxy
                // therefore owns both vectors, and they must not be resized while the shape
                // exists.
                p.meshVertices.reserve(mesh->positions.size());
                for (const Vector3& v : mesh->positions)
                    p.meshVertices.emplace_back(v.x * s.scale.x, v.y * s.scale.y, v.z * s.scale.z);
                p.meshIndices.assign(mesh->indices.begin(), mesh->indices.end());
                btIndexedMesh im;
                im.m_numTriangles = static_cast<int>(p.meshIndices.size() / 3);
                im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(p.meshIndices.data());
                im.m_triangleIndexStride = 3 * sizeof(int);
                im.m_numVertices = static_cast<int>(p.meshVertices.size());
                im.m_vertexBase = reinterpret_cast<const unsigned char*>(p.meshVertices.data());
                // A btVector3 holds a fourth, unused component, so the stride is its full size and
                // not three floats.
                im.m_vertexStride = sizeof(btVector3);
                im.m_indexType = PHY_INTEGER;
                im.m_vertexType = PHY_FLOAT;
                p.meshArray = std::make_unique<btTriangleIndexVertexArray>();
                p.meshArray->addIndexedMesh(im, PHY_INTEGER);
                p.shape = std::make_unique<btBvhTriangleMeshShape>(p.meshArray.get(), true, true);
            }
            break;
        }
    }
}

// Snapshot, shape and owner are settled in that order. A solid convex part of a body only joins
// its list and gets into the compound at the rebuild; static colliders, triggers and concave
// meshes get a Bullet object of their own.
void PhysicsWorld::AttachCollider(ColliderProxy& p) {
    Collider& c = *p.collider;
    p.applied = SnapshotOf(c);
    BuildColliderShape(p);
    p.built = true;
    p.body = nullptr;
    p.childIndex = -1;
    if (!p.shape) return;  // a mesh collider without a mesh
    BodyProxy* body = FindBodyFor(&c);
    bool concave = p.shape->isConcave();
    if (body && !p.applied.isTrigger && !concave) {
        p.body = body;
        body->solids.push_back(&p);
        body->dirty = true;
        structureDirty_ = true;
        return;
    }
    p.body = body;
    AddColliderObject(p);
}

void PhysicsWorld::AddColliderObject(ColliderProxy& p) {
    btRigidBody::btRigidBodyConstructionInfo ci(0.f, nullptr, p.shape.get());
    // Bullet's default is to multiply the values of the two sides. With square roots the product
    // is their geometric mean: 0.4 against 0.9 gives 0.6. Bounciness works the same way.
    ci.m_friction = std::sqrt(std::max(0.f, p.applied.friction));
    ci.m_restitution = std::sqrt(std::clamp(p.applied.bounciness, 0.f, 1.f));
    p.object = std::make_unique<btRigidBody>(ci);
    p.object->setUserIndex(kKindCollider);
    p.object->setUserPointer(&p);
    int flags = p.object->getCollisionFlags();
    if (p.applied.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (p.body) {
        // Kinematic instead of static, because the object has to follow its body.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        p.localToObject = ObjectPose(*p.body->rb->transform()).inverse() * ShapePoseInWorld(p);
        p.partInBody = PartPoseInBody(p);
        p.body->satellites.push_back(&p);
    }
    p.object->setCollisionFlags(flags);
    btTransform pose = ShapePoseInWorld(p);
    p.object->setWorldTransform(pose);
    // Bullet derives a kinematic object's velocity from the difference between these two poses;
    // starting them equal keeps the placement from looking like motion.
    p.object->setInterpolationWorldTransform(pose);
    // Adding the object computes its bounds and can already call PairFilter, so the pose, flags,
    // user pointer, snapshot and owner have to be in place by now.
    world_->addRigidBody(p.object.get());
    if (p.body) p.object->forceActivationState(DISABLE_DEACTIVATION);
    world_->updateSingleAabb(p.object.get());
}

void PhysicsWorld::RemoveColliderObject(ColliderProxy& p) {
    if (!p.object) return;
    // Keeps the counter in balance: a collider counted as moving is taken off once, and the
    // cleared flag prevents a second decrement.
    if (p.movingStatic) --stats_.movingStatics;
    p.movingStatic = false;
    world_->removeRigidBody(p.object.get());
    p.object.reset();
}

// Leaves the proxy unbuilt but does not queue it; to be attached again it has to be pushed on
// pendingColliders_. Only losing a solid part makes the body dirty, since satellites add nothing
// to its mass.
void PhysicsWorld::DetachCollider(ColliderProxy& p) {
    if (p.body) {
        BodyProxy* b = p.body;
        if (std::erase(b->solids, &p) > 0) b->dirty = true;
        std::erase(b->satellites, &p);
        structureDirty_ = true;
    }
    RemoveColliderObject(p);
    p.body = nullptr;
    p.childIndex = -1;
    p.built = false;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyProxy& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld) return;
    world_->addRigidBody(b.body.get());
    b.inWorld = true;
    // addRigidBody can put the world's gravity on the body, so the zero has to be set after it.
    if (!b.rb->useGravity) b.body->setGravity(btVector3(0, 0, 0));
}

// Takes the body out of the world, works out its parts, mass, flags and pose afresh, and puts it
// back. Nothing here writes the velocities, so a moving body keeps its motion.
void PhysicsWorld::RebuildBody(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    ++stats_.bodiesRebuilt;
    BodySnapshot s = SnapshotOf(rb);
    bool kinematicChanged = s.isKinematic != b.applied.isKinematic;
    RemoveBodyFromWorld(b);

    // Concave parts ride as satellites only while the body is kinematic.
    if (kinematicChanged)
        for (auto& c : colliders_)
            if (c->body == &b && c->collider->shapeKind() == ColliderShape::Mesh) {
                // The mesh comes back in the next pass of RefreshStructure, with a hull or
                // triangle shape to suit the new mode.
                DetachCollider(*c);
                pendingColliders_.push_back(c.get());
            }

    btTransform objPose = ObjectPose(*rb.transform());
    btTransform invObj = objPose.inverse();
    float totalVolume = 0;
    btVector3 centroid(0, 0, 0);
    // Averages the shape origins weighted by volume: volumes 1 and 3 at x = 0 and x = 4 put the
    // centre of mass at x = 3. A custom centre of mass overrides the result.
    for (ColliderProxy* p : b.solids) {
        p->localToObject = invObj * ShapePoseInWorld(*p);
        p->partInBody = PartPoseInBody(*p);
        p->partKnown = false;
        float v = ShapeVolume(p->shape.get());
        totalVolume += v;
        centroid += p->localToObject.getOrigin() * v;
    }
    if (s.customCom) b.comLocal = ToBt(s.com);
    else b.comLocal = totalVolume > 0 ? centroid / totalVolume : btVector3(0, 0, 0);

    float mass = s.mass;
    if (!std::isfinite(mass) || mass <= 0) {
        Diag::Error("rigid body on '" + rb.transform()->Path() + "': mass must be positive; 0.001 kg used");
        mass = 0.001f;
    }

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    btVector3 inertia(0, 0, 0);
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderProxy* p = b.solids[i];
        // Children are added in the order of solids, so ColliderOf can use Bullet's child index
        // directly as an index into that list.
        p->childIndex = static_cast<int>(i);
        // Bullet takes the shape's origin as the centre of mass, so the parts are shifted back by
        // it.
        btTransform child(p->localToObject.getBasis(), p->localToObject.getOrigin() - b.comLocal);
        compound->addChildShape(child, p->shape.get());
        float share = totalVolume > 0 ? ShapeVolume(p->shape.get()) / totalVolume : 0;
        float m = mass * share;
        btVector3 local;
        p->shape->calculateLocalInertia(m, local);
        const btMatrix3x3& r = child.getBasis();
        btVector3 d = child.getOrigin();
        // Turns the part's own inertia into body axes and adds the parallel-axis term. A 2 kg part
        // at d = (3, 0, 0) adds 0 about x and 18 about y and z. Only the diagonal is kept.
        for (int axis = 0; axis < 3; ++axis) {
            float rotated = 0;
            for (int k = 0; k < 3; ++k) rotated += r[axis][k] * r[axis][k] * local[k];
            inertia[axis] += rotated + m * (d.length2() - d[axis] * d[axis]);
        }
    }
    // Without parts the loop leaves the inertia at zero, so the placeholder sphere supplies it.
    if (b.solids.empty()) b.placeholder->calculateLocalInertia(mass, inertia);

    // A lone part sitting on the centre of mass is used as it is: cheaper than a compound, and
    // Bullet sweeps only convex shapes for continuous detection.
    btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : compound.get();
    if (b.solids.size() == 1) {
        const btTransform& child = compound->getChildTransform(0);
        // A lone shape has no child transform to carry an offset or a turn, so both must be
        // practically zero; W near 1 or -1 means no rotation.
        if (child.getOrigin().length2() < 1e-12f && std::fabs(child.getRotation().getW()) > 1.f - 1e-7f)
            shape = b.solids.front()->shape.get();
    }
    // The body must point to the new shape before the next line frees the old compound. The new
    // compound is kept even when a lone shape is used, because the sweep sizes below are read from
    // it.
    b.body->setCollisionShape(shape);
    b.compound = std::move(compound);

    // A mass of 0 makes Bullet set the static flag, so both flags are cleared before the mode is
    // chosen again.
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    b.resting = false;
    if (s.isKinematic) {
        b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setCollisionFlags(flags);
        b.body->setMassProps(mass, inertia);
        // Forced because Bullet's plain setter does not leave DISABLE_DEACTIVATION, which a
        // formerly kinematic body still has. Bodies with wheels keep that state and do not fall
        // asleep.
        b.body->forceActivationState(b.wheelCount > 0 ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.body->activate(true);
    }
    // A frozen rotation axis is one of the body's own: a motorcycle heading along world x that
    // freezes z keeps its roll, whatever way it faces. Infinite inertia about that axis keeps
    // contacts and torques from turning it; the spin already about it is taken out each step.
    const int frozen = s.constraints & RigidbodyConstraints::FreezeRotation;
    if (frozen && !s.isKinematic) {
        // Read after setMassProps, which computes it from the inertia. A zero in the inverse
        // stands for infinite inertia.
        btVector3 inv = b.body->getInvInertiaDiagLocal();
        if (frozen & RigidbodyConstraints::FreezeRotationX) inv.setX(0);
        if (frozen & RigidbodyConstraints::FreezeRotationY) inv.setY(0);
        if (frozen & RigidbodyConstraints::FreezeRotationZ) inv.setZ(0);
        b.body->setInvInertiaDiagLocal(inv);
        // The gyroscopic term divides by the inertia; with an infinite one it has nothing to do.
        b.body->setFlags(b.body->getFlags() & ~(BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY |
                                                 BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                                                 BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT));
    } else if (!s.isKinematic) {
        // An earlier rebuild with a frozen axis may have switched this off.
        b.body->setFlags(b.body->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    b.body->updateInertiaTensor();

    btTransform pose = objPose * btTransform(btQuaternion::getIdentity(), b.comLocal);
    // The poses are set to the same value so that a kinematic body does not take the jump for
    // speed.
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setCenterOfMassTransform(pose);

    float dt = std::max(1e-4f, s.stepLength);
    // Bullet multiplies the velocity by (1 - damping)^dt in each step. This form makes that factor
    // 1 / (1 + drag * dt): drag 1 at 0.02 s gives a damping of about 0.628 and a factor of 0.980
    // per step. Zero, negative or non-finite drag means none.
    auto damping = [dt](float perSecond) {
        if (!std::isfinite(perSecond) || perSecond <= 0) return 0.f;
        return std::clamp(1.f - std::pow(1.f + perSecond * dt, -1.f / dt), 0.f, 1.f);
    };
    b.body->setDamping(damping(s.drag), damping(s.angularDrag));
    const PhysicsSettings& settings = PhysicsSettings::Current();
    b.body->setSleepingThresholds(settings.sleepLinearThreshold, settings.sleepAngularThreshold);

    int bflags = b.body->getFlags();
    if (s.useGravity) {
        b.body->setFlags(bflags & ~BT_DISABLE_WORLD_GRAVITY);
        // Needs the mass set above, because Bullet stores gravity as a force. The flag decides
        // whether the world may overwrite it.
        b.body->setGravity(ToBt(settings.gravity));
    } else {
        b.body->setFlags(bflags | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(btVector3(0, 0, 0));
    }
    int c = s.constraints;
    // These are world axes, unlike the frozen rotation axes above.
    b.body->setLinearFactor(btVector3(c & RigidbodyConstraints::FreezePositionX ? 0.f : 1.f,
                                      c & RigidbodyConstraints::FreezePositionY ? 0.f : 1.f,
                                      c & RigidbodyConstraints::FreezePositionZ ? 0.f : 1.f));
    // Fully frozen is the same in any axes; Bullet's angular factor (world axes) does it exactly.
    const bool allFrozen = (c & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
    b.body->setAngularFactor(allFrozen ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    if (s.ccd != static_cast<int>(CollisionDetectionMode::Discrete) && !b.solids.empty()) {
        btVector3 mn, mx;
        b.compound->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 e = mx - mn;
        // With a smallest side of 0.1 the body is swept once it moves more than 0.05 in a step,
        // which is 2.5 per second at 50 Hz, using a sphere of radius 0.04 that fits inside it. A
        // threshold of 0 turns sweeping off.
        float smallest = std::max(1e-3f, std::min({e.x(), e.y(), e.z()}));
        b.body->setCcdMotionThreshold(0.5f * smallest);
        b.body->setCcdSweptSphereRadius(0.4f * smallest);
    } else {
        b.body->setCcdMotionThreshold(0);
        b.body->setCcdSweptSphereRadius(0);
    }
    if (!b.solids.empty()) {
        // The Bullet body holds one value for each, so the first solid part's material is put on
        // it.
        b.body->setFriction(std::sqrt(std::max(0.f, b.solids.front()->applied.friction)));
        b.body->setRestitution(std::sqrt(std::clamp(b.solids.front()->applied.bounciness, 0.f, 1.f)));
    }
    // Must be stored before the body goes back into the world, since PairFilter reads layer and
    // kinematic state from it.
    b.applied = s;
    b.dirty = false;
    AddBodyToWorld(b);
    for (ColliderProxy* sat : b.satellites) {
        sat->localToObject = invObj * ShapePoseInWorld(*sat);
        sat->partInBody = PartPoseInBody(*sat);
        // Drops the cached contact algorithms of the satellite's pairs, while the pairs themselves
        // stay.
        world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(sat->object->getBroadphaseHandle(),
                                                                               dispatcher_.get());
    }
    // The centre of mass or the mass may have changed, so the joints on this body are built again.
    for (auto& j : joints_)
        if (j->a == &b || j->b == &b) j->dirty = true;
}

// Brings Bullet in line with the queued changes: colliders first, so that a body sees its new
// parts, then dirty bodies, and joints last, once the bodies are final. A dirty joint alone does
// not start this; structureDirty_ has to be set as well.
void PhysicsWorld::RefreshStructure() {
    if (!structureDirty_) return;
    // One change can cause another. When a kinematic body with a concave mesh turns dynamic, the
    // first pass takes the mesh off and the second attaches it as a hull and rebuilds the body.
    // The limit of four keeps this from looping without end.
    for (int pass = 0; pass < 4 && structureDirty_; ++pass) {
        structureDirty_ = false;
        // Taken out of the member because RebuildBody can queue more colliders during the pass.
        // The clear() is needed since a moved-from vector has no guaranteed content. A collider
        // queued twice is attached once, thanks to the built check.
        auto pending = std::move(pendingColliders_);
        pendingColliders_.clear();
        for (ColliderProxy* p : pending)
            if (!p->built) AttachCollider(*p);
        for (auto& b : bodies_)
            if (b->dirty) RebuildBody(*b);
        if (!pendingColliders_.empty()) structureDirty_ = true;
    }
    for (auto& j : joints_)
        if (j->dirty) BuildJoint(*j);
}

ColliderProxy* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == kKindCollider) return static_cast<ColliderProxy*>(obj->getUserPointer());
    if (obj->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyProxy*>(obj->getUserPointer());
        if (b->solids.empty()) return nullptr;
        // A body that uses its lone shape directly has no child index, so an index out of range
        // falls back to the first part.
        if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return b->solids.front();
        return b->solids[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

// Null for a static collider and for objects that are neither bodies nor colliders.
BodyProxy* PhysicsWorld::OwnerBody(const btCollisionObject* obj) {
    if (obj->getUserIndex() == kKindBody) return static_cast<BodyProxy*>(obj->getUserPointer());
    if (obj->getUserIndex() == kKindCollider) return static_cast<ColliderProxy*>(obj->getUserPointer())->body;
    return nullptr;
}

int PhysicsWorld::LayerOf(const ColliderProxy& c) { return c.applied.layer; }

// Takes out of w the part that turns about the body's frozen axes. For an unrotated body with Z
// frozen, (1, 2, 3) becomes (1, 2, 0). Without frozen axes or a Bullet body, w comes back
// unchanged.
btVector3 BodyProxy::WithoutFrozenSpin(const btVector3& w) const {
    const int frozen = applied.constraints & RigidbodyConstraints::FreezeRotation;
    if (!frozen || !body) return w;
    const btMatrix3x3& basis = body->getWorldTransform().getBasis();
    btVector3 out = w;
    for (int axis = 0; axis < 3; ++axis) {
        // The shift relies on the X, Y and Z flags being consecutive bits.
        if (!(frozen & (RigidbodyConstraints::FreezeRotationX << axis))) continue;
        const btVector3 a = basis.getColumn(axis);
        // The columns are the body's axes in world space, of unit length and at right angles, so
        // removing one component leaves the others as they were.
        out -= a * a.dot(out);
    }
    return out;
}

}  // namespace engine::physics_detail
