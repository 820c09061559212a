/*
 * Connects the rigid body component to its Bullet body. Calls that need the body go through
 * Live(), which brings pending structural changes up to date and gives null when there is no body;
 * reads then fall back to zero or to the transform, and forces and velocity writes do nothing.
 * Vectors are checked for NaN and infinity before they reach Bullet. Kinematic bodies ignore
 * forces and velocity writes, and their moves wait on the proxy as a pending pose.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

// The numbers repeat the enum values in PhysicsEnums.h and must change with them.
BRAWLER_ENUM(CollisionDetectionMode, "CollisionDetectionMode",
             {{"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2}, {"ContinuousSpeculative", 3}});
BRAWLER_ENUM(ForceMode, "ForceMode", {{"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 3}});

BRAWLER_COMPONENT(Rigidbody, Component) {
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    r.Field("constraints", &Rigidbody::constraints);
    r.Method("WakeUp", &Rigidbody::WakeUp);
    r.Method("Sleep", &Rigidbody::Sleep);
}

using physics_detail::FromBt;
using physics_detail::PhysicsWorld;
using physics_detail::ToBt;

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Structure must be in place before the body's state is read or written.
btRigidBody* Live(const Rigidbody& rb) {
    auto* p = rb.proxy();
    if (!p) return nullptr;
    if (p->dirty) {
        PhysicsWorld::Get().MarkStructureDirty();
        PhysicsWorld::Get().RefreshStructure();
    }
    // Read again after the refresh, so the pointer taken before it is not relied on.
    p = rb.proxy();
    return p ? p->body.get() : nullptr;
}

bool CheckInput(const Rigidbody& rb, const Vector3& v, const char* what) {
    if (Finite(v)) return true;
    Diag::Error("rigid body on '" + rb.transform()->Path() + "': refused a non-finite " + what);
    return false;
}

}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RemoveBody(this);
}

Vector3 Rigidbody::velocity() const {
    btRigidBody* b = Live(*this);
    return b && !isKinematic ? FromBt(b->getLinearVelocity()) : Vector3{0, 0, 0};
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!CheckInput(*this, v, "velocity")) return;
    if (btRigidBody* b = Live(*this); b && !proxy_->applied.isKinematic) {
        // Frozen axes stay frozen under direct writes too.
        b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
        // Bullet does not move a sleeping body, so without waking it the new velocity would have
        // no effect.
        b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    btRigidBody* b = Live(*this);
    return b && !isKinematic ? FromBt(b->getAngularVelocity()) : Vector3{0, 0, 0};
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!CheckInput(*this, w, "angular velocity")) return;
    if (btRigidBody* b = Live(*this); b && !proxy_->applied.isKinematic) {
        // The angular factor works per world axis, while rotation freezes hold the body's own
        // axes, so the frozen share of the spin is taken out separately.
        b->setAngularVelocity(proxy_->WithoutFrozenSpin(ToBt(w) * b->getAngularFactor()));
        b->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    btRigidBody* b = Live(*this);
    if (!b || isKinematic) return {0, 0, 0};
    // The offset runs from the centre of mass in world axes, and Bullet adds spin cross offset to
    // the linear velocity. With a spin of (0, 2, 0) rad/s, a point 1 m along +x gains (0, 0, -2)
    // m/s.
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!CheckInput(*this, force, "force")) return;
    btRigidBody* b = Live(*this);
    if (!b || proxy_->applied.isKinematic) return;
    btVector3 f = ToBt(force);
    // Mass is recovered from the inverse mass, with a floor that avoids dividing by zero. The
    // mass-independent forms multiply by it to cancel Bullet's own division: at 2 kg, a velocity
    // change of 3 m/s becomes an impulse of 6 N*s.
    float m = 1.f / std::max(1e-9f, b->getInvMass());
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * m); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(f * m); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(transform()->TransformDirection(force), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!CheckInput(*this, force, "force") || !CheckInput(*this, worldPoint, "position")) return;
    btRigidBody* b = Live(*this);
    if (!b || proxy_->applied.isKinematic) return;
    btVector3 f = ToBt(force);
    // Lever arm in world axes. A force through the centre of mass gives no spin; one off it also
    // adds a torque of rel cross f.
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    float m = 1.f / std::max(1e-9f, b->getInvMass());
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * m, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(f * m, rel); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!CheckInput(*this, torque, "torque")) return;
    btRigidBody* b = Live(*this);
    if (!b || proxy_->applied.isKinematic) return;
    btVector3 t = ToBt(torque);
    // The mass-independent forms scale by the inertia about the torque's axis.
    auto inertiaScaled = [b](const btVector3& v) {
        // The scale is the length of v over the length of inv. With an inertia of 4 about y, v =
        // (0, 2, 0) gives inv a length of 0.5, so the torque becomes 8 and the spin-up 2 rad/s^2.
        // A zero vector has no axis and is returned as it is.
        btVector3 inv = b->getInvInertiaTensorWorld() * v;
        float len = inv.length();
        return len > 0 ? v * (v.length() / len) : v;
    };
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Acceleration: b->applyTorque(inertiaScaled(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->applyTorqueImpulse(inertiaScaled(t)); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(transform()->TransformDirection(torque), mode);
}

Vector3 Rigidbody::centerOfMass() const {
    // A centre set by hand is answered without touching the simulation; otherwise Live() must run
    // first, since a rebuild can change comLocal.
    if (customCenterOfMass_) return centerOfMassLocal_;
    if (!Live(*this)) return {0, 0, 0};
    return FromBt(proxy_->comLocal);
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!CheckInput(*this, local, "centre of mass")) return;
    customCenterOfMass_ = true;
    centerOfMassLocal_ = local;
    if (proxy_) {
        // The body is refreshed here and not left until the next step, so reads straight after
        // this call see the new centre. Without a proxy the value is just stored.
        proxy_->dirty = true;
        PhysicsWorld::Get().MarkStructureDirty();
        PhysicsWorld::Get().RefreshStructure();
    }
}

void Rigidbody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    if (proxy_) {
        proxy_->dirty = true;
        PhysicsWorld::Get().MarkStructureDirty();
        PhysicsWorld::Get().RefreshStructure();
    }
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = Live(*this)) return FromBt(b->getCenterOfMassPosition());
    return transform()->TransformPoint(centerOfMass());
}

Vector3 Rigidbody::position() const {
    btRigidBody* b = Live(*this);
    if (!b) return transform()->position();
    // Bullet's pose sits at the centre of mass, so stepping back by comLocal in the body's axes
    // gives the object's origin. With comLocal (0, 0.5, 0) and an unturned body at y = 2, the
    // result is y = 1.5.
    btTransform obj = b->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -proxy_->comLocal);
    return FromBt(obj.getOrigin());
}

Quaternion Rigidbody::rotation() const {
    btRigidBody* b = Live(*this);
    return b ? FromBt(b->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!CheckInput(*this, p, "position")) return;
    if (!isKinematic || !proxy_) {
        transform()->SetPosition(p);
        return;
    }
    // Builds on a pending pose if there is one, so MovePosition() and MoveRotation() called before
    // the same step combine instead of the later one undoing the earlier.
    btTransform base = proxy_->hasPendingMove ? proxy_->pendingMove : physics_detail::ToBt(transform()->position(), transform()->rotation());
    base.setOrigin(ToBt(p));
    proxy_->pendingMove = base;
    proxy_->hasPendingMove = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!isKinematic || !proxy_) {
        transform()->SetRotation(q);
        return;
    }
    btTransform base = proxy_->hasPendingMove ? proxy_->pendingMove : physics_detail::ToBt(transform()->position(), transform()->rotation());
    base.setRotation(ToBt(q.Normalized()));
    proxy_->pendingMove = base;
    proxy_->hasPendingMove = true;
}

// A kinematic body never sleeps as far as callers go: the world only rests it between moves.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Live(*this);
    return b && !(proxy_ && proxy_->applied.isKinematic) && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (proxy_ && proxy_->applied.isKinematic) return;
    if (btRigidBody* b = Live(*this)) b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = Live(*this);
    if (!b || isKinematic || b->getActivationState() == DISABLE_DEACTIVATION) return;
    // Speeds are cleared before the state changes, or the body would carry on with them when
    // woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
