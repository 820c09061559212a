// Rays, sweeps and overlaps against the world. Each reported collider passes the layer mask
// (its own object's layer), the trigger setting and the caller's exclusions; rays and sweeps
// drop colliders their start lies inside.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {
namespace {

bool Accepts(const PhysicsWorld::QueryFilter& f, const ColliderProxy* c) {
    if (!c || !c->collider) return false;
    if (!f.mask.Contains(c->applied.layer)) return false;
    if (c->applied.isTrigger && !f.triggers) return false;
    if (f.excludeBody && c->body == f.excludeBody) return false;
    return true;
}

bool BroadphaseAccepts(const PhysicsWorld::QueryFilter& f, const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kKindBody) {
        auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        if (b->solids.empty() || b == f.excludeBody) return false;
        // A body none of whose shapes the query may see (a character's capsule and ragdoll
        // bones under a ground query) is skipped before any narrow-phase work: a sweep that
        // starts inside such a body would otherwise pay for a penetration solve only to drop it.
        for (const ColliderProxy* c : b->solids)
            if (Accepts(f, c)) return true;
        return false;
    }
    if (o->getUserIndex() == kKindCollider) return Accepts(f, static_cast<const ColliderProxy*>(o->getUserPointer()));
    return false;
}

// Whether a world point lies inside a primitive collider (meshes are hollow to rays).
bool Contains(const ColliderProxy& c, const btVector3& worldPoint, const btTransform& shapePose) {
    btVector3 p = shapePose.invXform(worldPoint);
    const btCollisionShape* s = c.shape.get();
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            return p.length2() < r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(s);
            int up = cap->getUpAxis();
            float half = cap->getHalfHeight();
            float r = cap->getRadius();
            // The nearest point of the axis segment (not of the plane through it).
            btVector3 q(0, 0, 0);
            q[up] = std::clamp(p[up], -half, half);
            return (p - q).length2() < r * r;
        }
        default:
            return false;
    }
}

// The world pose of the shape that was hit (for a body, its compound child).
btTransform HitShapePose(const btCollisionObject* obj, const ColliderProxy& c) {
    if (obj->getUserIndex() == kKindBody && c.childIndex >= 0 && obj->getCollisionShape()->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(obj->getCollisionShape());
        return obj->getWorldTransform() * compound->getChildTransform(c.childIndex);
    }
    return obj->getWorldTransform();
}

// Bullet casts rays against convex shapes by an iterative sweep whose error grows with the
// shape's size (centimetres on a large ground box). Boxes and spheres are solved exactly here.
// False when the exact test misses a grazing hit.
bool RefineHit(const btCollisionShape* s, const btTransform& pose, const btVector3& from, const btVector3& to,
               float& fraction, btVector3& normal) {
    btVector3 o = pose.invXform(from);
    btVector3 d = pose.getBasis().transpose() * (to - from);
    if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
        float tEnter = -1e30f, tExit = 1e30f;
        int axis = -1;
        float sign = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
            float s0 = -1;
            if (t0 > t1) std::swap(t0, t1), s0 = 1;
            if (t0 > tEnter) tEnter = t0, axis = i, sign = s0;
            tExit = std::min(tExit, t1);
        }
        if (axis < 0 || tEnter > tExit || tEnter < 0 || tEnter > 1) return false;
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        fraction = tEnter;
        normal = pose.getBasis() * n;
        return true;
    }
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float r = static_cast<const btSphereShape*>(s)->getRadius();
        float a = d.length2(), b = 2 * o.dot(d), c = o.length2() - r * r;
        float disc = b * b - 4 * a * c;
        if (a <= 0 || disc < 0) return false;
        float t = (-b - std::sqrt(disc)) / (2 * a);
        if (t < 0 || t > 1) return false;
        fraction = t;
        normal = pose.getBasis() * (o + d * t).normalized();
        return true;
    }
    return true;
}

void FillHit(RaycastHit& hit, ColliderProxy* c, const btVector3& point, const btVector3& normal, float distance) {
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = c->collider;
    hit.rigidbody = c->body ? c->body->rb : nullptr;
    hit.transform = c->collider->transform();
    hit.gameObject = c->collider->gameObject();
}

class RayCollector final : public btCollisionWorld::RayResultCallback {
public:
    RayCollector(PhysicsWorld& w, const PhysicsWorld::QueryFilter& f, const btVector3& from, const btVector3& to, bool all)
        : world_(w), filter_(f), from_(from), to_(to), all_(all) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!BroadphaseAccepts(filter_, proxy)) return false;
        // A static box (most of a level) is answered exactly here: Bullet's iterative convex
        // cast would cost far more and only be refined to the same answer afterwards.
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() != kKindCollider) return true;
        auto* c = static_cast<ColliderProxy*>(o->getUserPointer());
        if (!c->shape || c->shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
        const_cast<RayCollector*>(this)->Consider(o, c, 1.f, btVector3(0, 0, 0), false);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        int child = r.m_localShapeInfo && obj->getUserIndex() == kKindBody ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = world_.ColliderOf(obj, child);
        if (!Accepts(filter_, c)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Consider(obj, c, r.m_hitFraction, normal, true);
    }

    RaycastHit best;
    std::vector<RaycastHit> hits;

private:
    // One candidate shape: its exact entry point, kept when it is the nearest (or, collecting
    // all, the nearest on that collider). Returns the closest fraction so far.
    btScalar Consider(const btCollisionObject* obj, ColliderProxy* c, float fraction, btVector3 normal, bool fromBullet) {
        if (!fromBullet && !Accepts(filter_, c)) return m_closestHitFraction;
        const btTransform pose = HitShapePose(obj, *c);
        if (Contains(*c, from_, pose)) return m_closestHitFraction;
        if (!RefineHit(c->shape.get(), pose, from_, to_, fraction, normal)) return m_closestHitFraction;
        float length = (to_ - from_).length();
        btVector3 point = from_.lerp(to_, fraction);
        if (all_) {
            auto it = std::find_if(hits.begin(), hits.end(), [c](const RaycastHit& h) { return h.collider == c->collider; });
            if (it == hits.end()) {
                hits.emplace_back();
                FillHit(hits.back(), c, point, normal, fraction * length);
            } else if (fraction * length < it->distance) {
                FillHit(*it, c, point, normal, fraction * length);
            }
            m_collisionObject = obj;
            return m_closestHitFraction;  // keep looking
        }
        // Bullet prunes by its margin-padded fraction; after refining, a farther shape may still
        // arrive here (a thin deck on top of the ground): keep the nearest.
        if (best && fraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = fraction;
        m_collisionObject = obj;
        FillHit(best, c, point, normal, fraction * length);
        return fraction;
    }


private:
    PhysicsWorld& world_;
    const PhysicsWorld::QueryFilter& filter_;
    btVector3 from_, to_;
    bool all_;
};

class SweepCollector final : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCollector(PhysicsWorld& w, const PhysicsWorld::QueryFilter& f, const btVector3& from, const btVector3& to,
                   float radius = 0.f)
        : world_(w), filter_(f), from_(from), to_(to), radius_(radius) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return BroadphaseAccepts(filter_, proxy) && const_cast<SweepCollector*>(this)->NeedsConvexCast(proxy);
    }
    // What Bullet's sweep does with one object its broadphase walk met, for a proxy the filter
    // has already let through (the batched sweeps gather those once for all their casts).
    void Visit(const btBroadphaseProxy* proxy) {
        if (m_closestHitFraction == 0.f) return;
        if (!NeedsConvexCast(proxy)) return;
        // Most of what a foot or body meets is settled face-on above; the shape and the poses
        // Bullet's cast needs are made only when something is left for it.
        if (!sphere_) {
            sphere_.emplace(radius_);
            fromPose_ = btTransform(btQuaternion::getIdentity(), from_);
            toPose_ = btTransform(btQuaternion::getIdentity(), to_);
        }
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        btCollisionWorld::objectQuerySingle(&*sphere_, fromPose_, toPose_, const_cast<btCollisionObject*>(o),
                                            o->getCollisionShape(), o->getWorldTransform(), *this, 0.f);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_hitCollisionObject;
        int child = r.m_localShapeInfo && obj->getUserIndex() == kKindBody ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = world_.ColliderOf(obj, child);
        if (!Accepts(filter_, c)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Keep(c, r.m_hitFraction, r.m_hitPointLocal, normal);
    }
    RaycastHit best;

private:
    // A sphere meeting a static box on one of its faces (feet and bodies swept onto floors,
    // steps and slopes) is answered exactly here; edges, corners and everything else go to
    // Bullet's convex cast, which costs a penetration solve per shape.
    bool NeedsConvexCast(const btBroadphaseProxy* proxy) {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (radius_ <= 0.f || o->getUserIndex() != kKindCollider) return true;
        auto* c = static_cast<ColliderProxy*>(o->getUserPointer());
        if (!c->shape || c->shape->getShapeType() != BOX_SHAPE_PROXYTYPE || !Accepts(filter_, c)) return true;
        return !FaceHit(o, c);
    }
    btScalar Keep(ColliderProxy* c, float fraction, const btVector3& point, const btVector3& normal) {
        // Touching at the very start means the sphere began inside or against it.
        if (fraction <= 1e-5f) return m_closestHitFraction;
        if (fraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = fraction;
        FillHit(best, c, point, normal, fraction * (to_ - from_).length());
        return fraction;
    }
    // The sphere's path against the box grown by the radius: when it enters through a face
    // within the box's own extent, that is the contact, exactly. True when the box is settled
    // here (hit, or missed altogether); false sends it on to Bullet.
    bool FaceHit(const btCollisionObject* obj, ColliderProxy* c) {
        const btTransform pose = HitShapePose(obj, *c);
        const btVector3 h = static_cast<const btBoxShape*>(c->shape.get())->getHalfExtentsWithMargin();
        const btVector3 o = pose.invXform(from_);
        const btVector3 d = pose.getBasis().transpose() * (to_ - from_);
        float tEnter = -1e30f, tExit = 1e30f;
        int axis = -1;
        float sign = 0;
        for (int i = 0; i < 3; ++i) {
            const float e = h[i] + radius_;
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < -e || o[i] > e) return true;  // parallel and outside: no contact
                continue;
            }
            float t0 = (-e - o[i]) / d[i], t1 = (e - o[i]) / d[i];
            float s0 = -1;
            if (t0 > t1) std::swap(t0, t1), s0 = 1;
            if (t0 > tEnter) tEnter = t0, axis = i, sign = s0;
            tExit = std::min(tExit, t1);
        }
        if (axis < 0 || tEnter > tExit || tEnter > 1.f) return true;  // the grown box is missed
        if (tEnter <= 0.f) return false;                               // starts against it: Bullet decides
        const btVector3 q = o + d * tEnter;
        for (int i = 0; i < 3; ++i)
            if (i != axis && std::fabs(q[i]) > h[i]) return false;  // an edge or corner region
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        btVector3 local = q - n * radius_;
        Keep(c, tEnter, pose * local, pose.getBasis() * n);
        return true;
    }

    PhysicsWorld& world_;
    const PhysicsWorld::QueryFilter& filter_;
    btVector3 from_, to_;
    float radius_;
    std::optional<btSphereShape> sphere_;  // Visit's, on first need
    btTransform fromPose_, toPose_;
};

// Every broadphase proxy a query may see within a box, in the order of the broadphase's walk.
class ProxyGatherer final : public btBroadphaseAabbCallback {
public:
    ProxyGatherer(const PhysicsWorld::QueryFilter& f, std::vector<const btBroadphaseProxy*>& out)
        : filter_(f), out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (BroadphaseAccepts(filter_, proxy)) out_.push_back(proxy);
        return true;
    }

private:
    const PhysicsWorld::QueryFilter& filter_;
    std::vector<const btBroadphaseProxy*>& out_;
};

// The test Bullet's sweep walk puts to each leaf: the centre's path against the leaf's volume
// grown by the sphere's bounds. Asked of the gathered leaves in their walk order, it lets
// through the same objects in the same order as a sweep of its own would.
class SweepPath {
public:
    SweepPath(const btVector3& from, const btVector3& to, float radius) : from_(from), grow_(radius, radius, radius) {
        const btVector3 d = to - from;
        const btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
        for (int i = 0; i < 3; ++i) {
            inverse_[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / dir[i];
            signs_[i] = inverse_[i] < 0.f;
        }
        lambdaMax_ = dir.dot(d);
    }
    bool Meets(const btBroadphaseProxy* proxy) const {
        const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
        if (!leaf) return true;
        const btVector3 bounds[2] = {leaf->volume.Mins() - grow_, leaf->volume.Maxs() + grow_};
        btScalar tmin = 1.f;
        return btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0.f, lambdaMax_);
    }

private:
    btVector3 from_, grow_, inverse_;
    unsigned signs_[3];
    btScalar lambdaMax_ = 0;
};

// The child index of a compound body from the shape wrapper chain of a contact.
int ChildIndex(const btCollisionObjectWrapper* w, int index) {
    if (w->getCollisionObject()->getUserIndex() != kKindBody) return -1;
    const btCollisionObjectWrapper* leaf = w;
    while (leaf->m_parent && leaf->m_parent->m_parent) leaf = leaf->m_parent;
    if (leaf->m_parent) return leaf->m_index;
    return index;
}

class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(PhysicsWorld& w, const PhysicsWorld::QueryFilter& f, const btCollisionObject* query, bool first)
        : world_(w), filter_(f), query_(query), first_(first) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (first_ && !found.empty()) return false;
        return BroadphaseAccepts(filter_, proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0 || (first_ && !found.empty())) return 0;
        bool queryIs0 = w0->getCollisionObject() == query_;
        const btCollisionObjectWrapper* other = queryIs0 ? w1 : w0;
        int index = queryIs0 ? index1 : index0;
        ColliderProxy* c = world_.ColliderOf(other->getCollisionObject(), ChildIndex(other, index));
        if (!Accepts(filter_, c)) return 0;
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    std::vector<ColliderProxy*> found;

private:
    PhysicsWorld& world_;
    const PhysicsWorld::QueryFilter& filter_;
    const btCollisionObject* query_;
    bool first_;
};

}  // namespace

// Bullet's own ray walk visits every leaf the whole ray crosses: its node test keeps the full
// length even after a hit. This is the same walk (the two trees, dynamic then resting, each
// depth-first in Bullet's order, the same node test and the same per-object work) with the
// length cut back to the nearest hit found so far. A leaf whose box starts beyond that hit
// cannot give a nearer one (every shape lies inside its box, and the boxes carry Bullet's
// contact margin, far more than rounding), and a hit at exactly the same distance would lose to
// the earlier one anyway; so the answer is the one Bullet's walk gives, tie for tie.
void PhysicsWorld::WalkRayClosest(const btVector3& from, const btVector3& to,
                                  btCollisionWorld::RayResultCallback& cb) {
    btVector3 dir = to - from;
    dir.normalize();
    float inverse[3], origin[3];
    bool negative[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        negative[i] = inverse[i] < btScalar(0);
        origin[i] = from[i];
    }
    const btScalar lambdaMax = dir.dot(to - from);
    // A millimetre of slack over the nearest hit: rounding in the box test never cuts a leaf
    // that Bullet's walk would have handed over with a hit at that distance.
    constexpr btScalar kSlack = 1e-3f;
    btScalar reach = lambdaMax;
    // Bullet's slab test (btRayAabb2), term for term, on the node's own bounds.
    auto crosses = [&](const btDbvtNode* node) __attribute__((always_inline)) {
        const btScalar* lo = node->volume.Mins().m_floats;
        const btScalar* hi = node->volume.Maxs().m_floats;
        btScalar tmin = ((negative[0] ? hi : lo)[0] - origin[0]) * inverse[0];
        btScalar tmax = ((negative[0] ? lo : hi)[0] - origin[0]) * inverse[0];
        const btScalar tymin = ((negative[1] ? hi : lo)[1] - origin[1]) * inverse[1];
        const btScalar tymax = ((negative[1] ? lo : hi)[1] - origin[1]) * inverse[1];
        if (tmin > tymax || tymin > tmax) return false;
        if (tymin > tmin) tmin = tymin;
        if (tymax < tmax) tmax = tymax;
        const btScalar tzmin = ((negative[2] ? hi : lo)[2] - origin[2]) * inverse[2];
        const btScalar tzmax = ((negative[2] ? lo : hi)[2] - origin[2]) * inverse[2];
        if (tmin > tzmax || tzmin > tmax) return false;
        if (tzmin > tmin) tmin = tzmin;
        if (tzmax < tmax) tmax = tzmax;
        return tmin < reach && tmax > btScalar(0);
    };
    // The poses Bullet's ray callback hands to the per-object test: no turn, at either end.
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    std::vector<const btDbvtNode*>& stack = rayStack_;
    for (int set = 0; set < 2; ++set) {
        const btDbvtNode* root = broadphase_->m_sets[set].m_root;
        if (!root) continue;
        // A node is tested before it goes on the stack: the same nodes in the same order as
        // testing it when it comes off, less the stack traffic for the half that miss (the
        // reach can only shrink in between, so at worst a leaf is looked at that need not be).
        if (!crosses(root)) continue;
        stack.clear();
        stack.push_back(root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (node->isinternal()) {
                if (crosses(node->childs[0])) stack.push_back(node->childs[0]);
                if (crosses(node->childs[1])) stack.push_back(node->childs[1]);
                continue;
            }
            if (cb.m_closestHitFraction == btScalar(0)) continue;
            auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (cb.needsCollision(obj->getBroadphaseHandle()))
                btCollisionWorld::rayTestSingle(fromPose, toPose, obj, obj->getCollisionShape(), obj->getWorldTransform(),
                                                cb);
            reach = std::min(lambdaMax, cb.m_closestHitFraction * lambdaMax + kSlack);
        }
    }
}

bool PhysicsWorld::RayClosest(const btVector3& from, const btVector3& to, const QueryFilter& f, RaycastHit& hit) {
    RefreshStructure();
    hit = {};
    if ((to - from).length2() <= 0) return false;
    RayCollector cb(*this, f, from, to, false);
    WalkRayClosest(from, to, cb);
    if (!cb.best) return false;
    hit = cb.best;
    return true;
}

bool PhysicsWorld::RayClosestByBullet(const btVector3& from, const btVector3& to, const QueryFilter& f,
                                      RaycastHit& hit) {
    RefreshStructure();
    hit = {};
    if ((to - from).length2() <= 0) return false;
    RayCollector cb(*this, f, from, to, false);
    world_->rayTest(from, to, cb);
    if (!cb.best) return false;
    hit = cb.best;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f) {
    RefreshStructure();
    if ((to - from).length2() <= 0) return {};
    RayCollector cb(*this, f, from, to, true);
    world_->rayTest(from, to, cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return std::move(cb.hits);
}

bool PhysicsWorld::SphereSweep(const btVector3& from, const btVector3& to, float radius, const QueryFilter& f,
                               RaycastHit& hit) {
    RefreshStructure();
    hit = {};
    if ((to - from).length2() <= 0 || !(radius > 0)) return false;
    btSphereShape sphere(radius);
    SweepCollector cb(*this, f, from, to, radius);
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    world_->convexSweepTest(&sphere, a, b, cb, 0.f);
    if (!cb.best) return false;
    hit = cb.best;
    return true;
}

int PhysicsWorld::SphereSweepBatch(std::span<const SweepRequest> casts, const QueryFilter& f,
                                   std::span<RaycastHit> hits) {
    RefreshStructure();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-lo);
    bool any = false;
    for (const SweepRequest& c : casts) {
        if (!(c.radius > 0) || (c.to - c.from).length2() <= 0) continue;
        const btVector3 r(c.radius, c.radius, c.radius);
        btVector3 a = c.from, b = c.from;
        a.setMin(c.to);
        b.setMax(c.to);
        lo.setMin(a - r);
        hi.setMax(b + r);
        any = true;
    }
    for (size_t i = 0; i < casts.size() && i < hits.size(); ++i) hits[i] = {};
    if (!any) return 0;
    // A hair wider than the casts, so that no leaf their own walks would meet is left out by
    // rounding; the per-cast test below decides.
    const btVector3 pad(1e-3f, 1e-3f, 1e-3f);
    sweepCandidates_.clear();
    ProxyGatherer gather(f, sweepCandidates_);
    broadphase_->aabbTest(lo - pad, hi + pad, gather);

    int found = 0;
    for (size_t i = 0; i < casts.size() && i < hits.size(); ++i) {
        const SweepRequest& c = casts[i];
        if (!(c.radius > 0) || (c.to - c.from).length2() <= 0) continue;
        SweepCollector cb(*this, f, c.from, c.to, c.radius);
        const SweepPath path(c.from, c.to, c.radius);
        for (const btBroadphaseProxy* proxy : sweepCandidates_)
            if (path.Meets(proxy)) cb.Visit(proxy);
        if (cb.best) {
            hits[i] = cb.best;
            ++found;
        }
    }
    return found;
}

std::vector<Collider*> PhysicsWorld::Overlap(btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                                             bool stopAtFirst) {
    RefreshStructure();
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    OverlapCollector cb(*this, f, &query, stopAtFirst);
    world_->contactTest(&query, cb);
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderProxy* c : cb.found) out.push_back(c->collider);
    return out;
}

}  // namespace engine::physics_detail
