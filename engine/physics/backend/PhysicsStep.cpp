// One physics step: transforms moved by hand go into the world, wheels push, Bullet simulates,
// dynamic bodies write their poses back, then trigger and contact notifications go out.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWheels.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {
namespace {

// Points further apart than this are not a touch (m).
constexpr float kContactDistance = 0.01f;

enum class Phase { Enter, Stay, Exit };

// Every enabled component of the collider's object, and of its body's object when that is
// another one, hears about it.
template <class F>
void SendTo(Collider* self, F&& call) {
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* objects[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
    for (GameObject* go : objects) {
        if (!go || go->beingDestroyed) continue;
        std::vector<Ref<Component>> comps;
        comps.reserve(go->components().size());
        for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& ref : comps)
            if (Component* c = ref.get(); c && !c->life().destroyed && c->isActiveAndEnabled()) call(c);
    }
}

void SendTrigger(Phase phase, Collider* self, Collider* other) {
    Ref<Collider> otherRef(other);
    SendTo(self, [&](Component* c) {
        if (!otherRef) return;
        if (phase == Phase::Enter) c->OnTriggerEnter(other);
        else if (phase == Phase::Stay) c->OnTriggerStay(other);
        else c->OnTriggerExit(other);
    });
}

void SendCollision(Phase phase, Collider* self, const Collision& collision) {
    Ref<Collider> otherRef(collision.collider);
    SendTo(self, [&](Component* c) {
        if (!otherRef) return;
        if (phase == Phase::Enter) c->OnCollisionEnter(collision);
        else if (phase == Phase::Stay) c->OnCollisionStay(collision);
        else c->OnCollisionExit(collision);
    });
}

// Impact speeds: what the bodies had before the solver stopped them.
Vector3 VelocityOf(const Collider* c) {
    const ColliderProxy* p = c->proxy();
    return p && p->body && !p->body->applied.isKinematic ? FromBt(p->body->velocityBefore) : Vector3{0, 0, 0};
}

Collision MakeCollision(Collider* self, Collider* other) {
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.transform = other->transform();
    col.gameObject = other->gameObject();
    col.otherVelocity = VelocityOf(other);
    col.relativeVelocity = col.otherVelocity - VelocityOf(self);
    return col;
}

// Whether anything on the collider's object (or its body's) can hear a notification: the
// physics components and transforms ignore them, and most bodies carry nothing else.
bool HasListener(GameObject* go) {
    if (!go) return false;
    for (auto& c : go->components()) {
        Component* comp = c.get();
        if (dynamic_cast<Transform*>(comp) || dynamic_cast<Collider*>(comp) || dynamic_cast<Rigidbody*>(comp) ||
            dynamic_cast<WheelCollider*>(comp) || dynamic_cast<Joint*>(comp))
            continue;
        return true;
    }
    return false;
}

bool Listens(Collider* c) {
    ColliderProxy* p = c->proxy();
    GameObject* own = c->gameObject();
    Rigidbody* rb = p && p->body ? p->body->rb : nullptr;
    GameObject* bodyObject = rb && rb->gameObject() != own ? rb->gameObject() : nullptr;
    size_t key = own->components().size() * 1024 + (bodyObject ? bodyObject->components().size() + 1 : 0);
    if (p && p->listenKey == key) return p->listens;
    bool listens = HasListener(own) || HasListener(bodyObject);
    if (p) {
        p->listenKey = key;
        p->listens = listens;
    }
    return listens;
}

struct PendingEvent {
    Phase phase;
    PairKey key;
    Ref<Collider> a, b;
    bool trigger;
    Collision forA, forB;
};

// Bit for bit, not within the usual tolerance: the part pose is a function of exactly these.
bool Identical(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Identical(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

void PhysicsWorld::SyncBeforeStep(float dt) {
    RefreshStructure();
    for (auto& b : bodies_)
        if (!(SnapshotOf(*b->rb) == b->applied)) b->dirty = true, structureDirty_ = true;

    // Which body a collider belongs to changes only when a body comes or goes (registration
    // deals with that) or when an object moves to another parent.
    const uint64_t epoch = GameObject::hierarchyEpoch();
    const bool reparented = epoch != hierarchySeen_;
    hierarchySeen_ = epoch;
    for (auto& up : colliders_) {
        ColliderProxy& p = *up;
        if (!p.built) continue;
        Collider& c = *p.collider;
        Transform& t = *p.transform;
        ColliderSnapshot snap = t.hasChanged ? SnapshotOf(c) : SnapshotKeepingScale(c, p.applied.scale);
        if (!(snap == p.applied)) {
            DetachCollider(p);
            pendingColliders_.push_back(&p);
            structureDirty_ = true;
            continue;
        }
        if (!t.hasChanged) continue;
        if (reparented && FindBodyFor(&c) != p.body) {
            DetachCollider(p);
            pendingColliders_.push_back(&p);
            structureDirty_ = true;
            continue;
        }
        if (!p.shape) continue;
        if (p.IsStatic()) {
            btTransform pose = ShapePoseInWorld(p);
            // The flag is also left by loading and set-up, which placed the object before its
            // collider was built there: only a pose that differs from the built one is a move,
            // and only a real move makes the static a "moving static" Bullet refreshes every step.
            if (pose == p.object->getWorldTransform()) continue;
            p.object->setWorldTransform(pose);
            p.object->setInterpolationWorldTransform(pose);
            world_->updateSingleAabb(p.object.get());
            if (!p.movingStatic) {
                p.movingStatic = true;
                ++stats_.movingStatics;
                p.object->forceActivationState(ACTIVE_TAG);
            }
        } else if (p.body) {
            // A part on its body's own object (every ragdoll bone) sits at its scaled centre with
            // no turn of its own: only the scale can have moved it, and no rotation is compared.
            if (p.transform == p.body->transform && !p.IsSatellite()) {
                const btVector3 at = ToBt(Vector3::Scale(p.transform->lossyScale(), p.applied.center));
                if (at.distance2(p.partInBody.getOrigin()) < 1e-10f) continue;
            }
            const bool onChild = p.transform->parent() == p.body->transform && !p.IsSatellite();
            Vector3 bodyScale;
            if (onChild) {
                bodyScale = p.body->transform->lossyScale();
                if (p.partKnown && Identical(t.localPosition(), p.knownPosition) &&
                    Identical(t.localRotation(), p.knownRotation) && Identical(t.localScale(), p.knownScale) &&
                    Identical(bodyScale, p.knownBodyScale))
                    continue;
            }
            btTransform part = PartPoseInBody(p);
            const bool same = SamePartPose(part, p.partInBody);
            if (onChild) {
                p.partKnown = same;
                p.knownPosition = t.localPosition();
                p.knownRotation = t.localRotation();
                p.knownScale = t.localScale();
                p.knownBodyScale = bodyScale;
            }
            if (!same) {
                if (p.IsSatellite()) {
                    p.localToObject = ObjectPose(*p.body->rb->transform()).inverse() * ShapePoseInWorld(p);
                    p.partInBody = part;
                } else {
                    p.body->dirty = true, structureDirty_ = true;
                }
            }
        }
    }
    RefreshStructure();

    for (auto& up : bodies_) {
        BodyProxy& b = *up;
        Transform& t = *b.transform;
        if (!t.hasChanged && !b.hasPendingMove) {
            if (b.applied.isKinematic && b.satellites.empty() && b.inWorld) RestIfStill(b);
            continue;
        }
        if (b.resting) WakeFromRest(b);
        btTransform pose = b.hasPendingMove ? b.pendingMove * btTransform(btQuaternion::getIdentity(), b.comLocal)
                                            : BodyWorldPose(b);
        if (b.applied.isKinematic) {
            // Bullet takes the kinematic velocity from the move, so what is in the way is pushed.
            b.body->setWorldTransform(pose);
        } else {
            b.body->setWorldTransform(pose);
            b.body->setCenterOfMassTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
        }
    }
    UpdateSatellites();
    for (auto& b : bodies_) {
        b->velocityBefore = b->body->getLinearVelocity();
        if (b->applied.constraints & RigidbodyConstraints::FreezeRotation && !b->applied.isKinematic)
            b->body->setAngularVelocity(b->WithoutFrozenSpin(b->body->getAngularVelocity()));
    }
    WheelSim::ApplyForces(*this, wheels_, dt);
    for (auto& b : bodies_) b->transform->hasChanged = false;
    for (auto& c : colliders_) c->transform->hasChanged = false;
}

// Bullet works out a kinematic body's velocity from its move on every step and refreshes its
// bounds, moved or not: for a crowd of animated ragdoll rigs, most of which stand still between
// two poses, that is much of the step. A kinematic body not moved before a step rests through
// it, asleep to Bullet, with no velocity (what Bullet would work out is the rounding of a
// rotation times its own inverse); the next move takes its velocity from the pose it rested at,
// as before. Its broadphase leaf is touched with the bounds it has, as Bullet's refresh would
// have done, so it stays among the moving leaves and does not go through the fixed tree and
// back on every pose. Contacts with a resting body stand as last found: neither side of such a
// pair has moved unless the other one is awake, and then the pair is worked out as usual.
void PhysicsWorld::RestIfStill(BodyProxy& b) {
    if (!b.resting) {
        b.resting = true;
        b.body->forceActivationState(ISLAND_SLEEPING);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    if (btBroadphaseProxy* leaf = b.body->getBroadphaseHandle())
        broadphase_->setAabb(leaf, leaf->m_aabbMin, leaf->m_aabbMax, dispatcher_.get());
}

void PhysicsWorld::WakeFromRest(BodyProxy& b) {
    b.resting = false;
    b.body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::UpdateSatellites() {
    for (auto& b : bodies_) {
        if (b->satellites.empty()) continue;
        btTransform objPose = b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -b->comLocal);
        for (ColliderProxy* s : b->satellites) {
            if (!s->object) continue;
            s->object->setWorldTransform(objPose * s->localToObject);
        }
    }
}

void PhysicsWorld::WriteBack() {
    std::vector<BodyProxy*> moving;
    bool nested = false;
    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        if (b->applied.isKinematic) {
            if (b->hasPendingMove) moving.push_back(b.get());
            continue;
        }
        if (!b->body->isActive()) continue;
        float max = b->rb->maxAngularVelocity;
        btVector3 w = b->body->getAngularVelocity();
        if (std::isfinite(max) && max >= 0 && w.length2() > max * max) b->body->setAngularVelocity(w * (max / w.length()));
        moving.push_back(b.get());
        if (b->transform->parent()) nested = true;
    }
    // Parents first, so a child's world pose is not moved again by its parent afterwards.
    if (nested)
        std::stable_sort(moving.begin(), moving.end(), [](BodyProxy* x, BodyProxy* y) {
            return Depth(x->rb->transform()) < Depth(y->rb->transform());
        });
    for (BodyProxy* b : moving) {
        Transform& t = *b->transform;
        btTransform objPose = b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -b->comLocal);
        if (b->applied.isKinematic) objPose = b->pendingMove;
        b->hasPendingMove = false;
        t.SetPositionAndRotation(FromBt(objPose.getOrigin()), FromBt(objPose.getRotation()));
        t.hasChanged = false;
        for (ColliderProxy* p : b->solids) p->transform->hasChanged = false;
        for (ColliderProxy* p : b->satellites) p->transform->hasChanged = false;
    }
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    lastStep_ = dt;
    ++stats_.steps;
    SyncBeforeStep(dt);
    world_->stepSimulation(dt, 0, dt);
    RebuildRestingTreeIfGrown();
    CheckBrokenJoints();
    WriteBack();
    UpdateSatellites();
    WheelSim::UpdatePoses(*this, wheels_, dt);
    DeliverNotifications();
}

// Bullet moves a proxy that has stayed put for two steps into its tree of resting proxies one
// insertion at a time, and then only nudges that tree a few leaves a step. A level's statics all
// arrive at once, so the tree they end in is deep and lopsided and every ray, sweep and overlap
// walks far more of it than it needs to. Built again top-down once such a batch has settled in,
// it stays balanced: later arrivals are few. The tree's shape decides only which nodes a query
// visits, never which colliders it meets.
void PhysicsWorld::RebuildRestingTreeIfGrown() {
    btDbvt& resting = broadphase_->m_sets[1];
    const int leaves = resting.m_leaves;
    // Growth counts from the smallest the tree has been since: a level unloaded and the next
    // one loaded is a new batch.
    restingLeavesAtBuild_ = std::min(restingLeavesAtBuild_, leaves);
    if (leaves < kRestingTreeMinLeaves || leaves < restingLeavesAtBuild_ + restingLeavesAtBuild_ / 4 + kRestingTreeMinLeaves)
        return;
    resting.optimizeTopDown();
    // The step-by-step nudging of the inserted leaves would only unbalance the new tree again.
    broadphase_->m_fixedleft = 0;
    restingLeavesAtBuild_ = leaves;
    ++stats_.restingTreeBuilds;
}

void PhysicsWorld::CollectPairs(std::map<PairKey, PairState>& out) {
    auto record = [&](ColliderProxy* c0, ColliderProxy* c1, const btPersistentManifold* m) {
        // A pair nobody on either side can hear is not kept: most touching pairs (bodies resting
        // on the ground) are such, and keeping them was most of this layer's cost per step. A
        // side that starts listening while touching hears an enter at the next step.
        if (!Listens(c0->collider) && !Listens(c1->collider)) return;
        PairKey key = c0->id < c1->id ? PairKey{c0->id, c1->id} : PairKey{c1->id, c0->id};
        auto [it, fresh] = out.try_emplace(key);
        if (fresh) {
            it->second.a = c0->id < c1->id ? c0->collider : c1->collider;
            it->second.b = c0->id < c1->id ? c1->collider : c0->collider;
            it->second.trigger = c0->applied.isTrigger || c1->applied.isTrigger;
        }
        auto& list = it->second.manifolds;
        if (list.empty() || list.back() != m) list.push_back(m);
    };
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool perPoint = o0->getCollisionShape()->isCompound() || o1->getCollisionShape()->isCompound();
        if (!perPoint) {
            // One collider on each side: the closest point decides.
            ColliderProxy* c0 = ColliderOf(o0, -1);
            ColliderProxy* c1 = ColliderOf(o1, -1);
            if (!c0 || !c1 || c0 == c1) continue;
            float limit = c0->applied.isTrigger || c1->applied.isTrigger ? 0.f : kContactDistance;
            float closest = 1e30f;
            for (int k = 0; k < m->getNumContacts(); ++k) closest = std::min(closest, m->getContactPoint(k).getDistance());
            if (closest <= limit) record(c0, c1, m);
            continue;
        }
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderProxy* c0 = ColliderOf(o0, pt.m_index0);
            ColliderProxy* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->applied.isTrigger || c1->applied.isTrigger;
            if (pt.getDistance() > (trigger ? 0.f : kContactDistance)) continue;
            record(c0, c1, m);
        }
    }
}

void PhysicsWorld::DeliverNotifications() {
    std::map<PairKey, PairState> now;
    CollectPairs(now);

    // Contact details are read now: game code run by a notification may change the world.
    auto contactsFor = [&](const PairState& st, Collider* self, Collision& col) {
        Vector3 impulse{0, 0, 0};
        for (const btPersistentManifold* m : st.manifolds)
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > kContactDistance) continue;
                ColliderProxy* c0 = ColliderOf(m->getBody0(), pt.m_index0);
                ColliderProxy* c1 = ColliderOf(m->getBody1(), pt.m_index1);
                if (!c0 || !c1) continue;
                bool selfIs0 = c0->collider == self;
                if (!selfIs0 && c1->collider != self) continue;
                Collider* other = selfIs0 ? c1->collider : c0->collider;
                if (other != col.collider) continue;
                ContactPoint cp;
                cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                Vector3 nB = FromBt(pt.m_normalWorldOnB);
                cp.normal = selfIs0 ? nB : -nB;
                cp.separation = pt.getDistance();
                cp.thisCollider = self;
                cp.otherCollider = other;
                col.contacts.push_back(cp);
                impulse += cp.normal * pt.getAppliedImpulse();
            }
        col.impulse = impulse;
    };

    std::vector<PendingEvent> events;
    auto queue = [&](Phase phase, const PairKey& key, const PairState& st) {
        Collider* a = st.a.get();
        Collider* b = st.b.get();
        if (!a || !b) return;
        if (!Listens(a) && !Listens(b)) return;
        PendingEvent ev{phase, key, st.a, st.b, st.trigger, {}, {}};
        if (!st.trigger) {
            ev.forA = MakeCollision(a, b);
            ev.forB = MakeCollision(b, a);
            if (phase != Phase::Exit) {
                contactsFor(st, a, ev.forA);
                contactsFor(st, b, ev.forB);
            }
        }
        events.push_back(std::move(ev));
    };
    // Both maps are sorted by key: walk them side by side rather than looking each key up.
    {
        auto it = now.begin();
        for (auto& [key, st] : pairs_) {
            while (it != now.end() && it->first < key) ++it;
            bool same = it != now.end() && !(key < it->first);
            if (!same || it->second.trigger != st.trigger) queue(Phase::Exit, key, st);
        }
    }
    {
        auto it = pairs_.begin();
        for (auto& [key, st] : now) {
            while (it != pairs_.end() && it->first < key) ++it;
            bool same = it != pairs_.end() && !(key < it->first);
            queue(same && it->second.trigger == st.trigger ? Phase::Stay : Phase::Enter, key, st);
        }
    }
    pairs_ = std::move(now);

    for (PendingEvent& ev : events) {
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        // A pair ended by a collider leaving during delivery has had its exit already.
        if (ev.phase != Phase::Exit && !pairs_.contains(ev.key)) continue;
        if (ev.trigger) {
            SendTrigger(ev.phase, a, b);
            if ((b = ev.b.get()) && (a = ev.a.get())) SendTrigger(ev.phase, b, a);
        } else {
            SendCollision(ev.phase, a, ev.forA);
            if ((b = ev.b.get()) && (a = ev.a.get())) SendCollision(ev.phase, b, ev.forB);
        }
    }
}

void PhysicsWorld::EndPairsOf(Collider* c) {
    uint64_t id = c->GetInstanceID();
    std::vector<PairState> ended;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.a == id || it->first.b == id) {
            ended.push_back(it->second);
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (PairState& st : ended) {
        Collider* a = st.a.get();
        Collider* b = st.b.get();
        if (!a || !b) continue;
        if (st.trigger) {
            SendTrigger(Phase::Exit, a, b);
            if ((a = st.a.get()) && (b = st.b.get())) SendTrigger(Phase::Exit, b, a);
        } else {
            Collision forA = MakeCollision(a, b), forB = MakeCollision(b, a);
            SendCollision(Phase::Exit, a, forA);
            if ((a = st.a.get()) && (b = st.b.get())) SendCollision(Phase::Exit, b, forB);
        }
    }
}

}  // namespace engine::physics_detail
