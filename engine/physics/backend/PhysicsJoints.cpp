// Joints: a six-degree constraint with the linear axes locked and the angular axes limited
// (character joints) or locked (fixed joints). Frames are taken from the pose at build time.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

void PhysicsWorld::AddJoint(Joint* j) {
    if (j->proxy()) return;
    auto p = std::make_unique<JointProxy>();
    p->joint = j;
    j->SetProxy(p.get());
    joints_.push_back(std::move(p));
    structureDirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    JointProxy* p = j->proxy();
    if (!p) return;
    DropJointConstraint(*p);
    j->SetProxy(nullptr);
    std::erase_if(joints_, [p](const std::unique_ptr<JointProxy>& q) { return q.get() == p; });
}

void PhysicsWorld::DropJointConstraint(JointProxy& j) {
    // Also right for a joint kept out of the world: it only takes back its collision refs.
    if (j.constraint) world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

void PhysicsWorld::BuildJoint(JointProxy& jp) {
    DropJointConstraint(jp);
    jp.dirty = false;
    Joint& j = *jp.joint;
    if (j.isBroken()) return;
    auto where = [&j] { return "joint on '" + j.transform()->Path() + "'"; };
    Rigidbody* own = j.GetComponent<Rigidbody>();
    if (!own || !own->proxy()) {
        if (!own) Diag::Error(where() + ": needs a rigid body on its object; the joint does nothing");
        return;  // a disabled body: built again when it comes back
    }
    Rigidbody* other = j.connectedBody.get();
    if (other == own) {
        Diag::Error(where() + ": connectedBody is its own body; the joint does nothing");
        return;
    }
    if (other && !other->proxy()) return;
    BodyProxy* a = own->proxy();
    BodyProxy* b = other ? other->proxy() : nullptr;

    const Transform& t = *j.transform();
    Vector3 x = t.TransformDirection(j.axis);
    if (x.sqrMagnitude() < 1e-12f) x = t.right();
    x = x.normalized();
    Vector3 swing = t.up();
    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) swing = t.TransformDirection(cj->swingAxis);
    Vector3 y = swing - x * Vector3::Dot(swing, x);
    if (y.sqrMagnitude() < 1e-10f) {
        Vector3 alt = std::fabs(x.y) < 0.9f ? Vector3::up() : Vector3::right();
        y = alt - x * Vector3::Dot(alt, x);
    }
    y = y.normalized();
    Vector3 z = Vector3::Cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform frame(basis, ToBt(t.TransformPoint(j.anchor)));

    btTransform frameA = a->body->getWorldTransform().inverse() * frame;
    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    if (b) {
        btTransform frameB = b->body->getWorldTransform().inverse() * frame;
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body, frameA, frameB, RO_XYZ);
    } else {
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameA, RO_XYZ);
    }
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
        float d2r = Mathf::Deg2Rad;
        float low = std::clamp(cj->lowTwistLimit.limit, -180.f, 0.f) * d2r;
        float high = std::clamp(cj->highTwistLimit.limit, 0.f, 180.f) * d2r;
        // The middle axis of an XYZ order must stay short of a right angle.
        float s1 = std::clamp(cj->swing1Limit.limit, 0.f, 85.f) * d2r;
        float s2 = std::clamp(cj->swing2Limit.limit, 0.f, 177.f) * d2r;
        c->setAngularLowerLimit(btVector3(low, -s1, -s2));
        c->setAngularUpperLimit(btVector3(high, s1, s2));
        c->setBounce(3, std::clamp(cj->lowTwistLimit.bounciness, 0.f, 1.f));
        c->setBounce(4, std::clamp(cj->swing1Limit.bounciness, 0.f, 1.f));
        c->setBounce(5, std::clamp(cj->swing2Limit.bounciness, 0.f, 1.f));
    } else {
        c->setAngularLowerLimit(btVector3(0, 0, 0));
        c->setAngularUpperLimit(btVector3(0, 0, 0));
    }
    if (std::isfinite(j.breakForce) && j.breakForce > 0)
        c->setBreakingImpulseThreshold(j.breakForce * std::max(1e-4f, Time::fixedDeltaTime()));
    // Between two kinematic bodies (a ragdoll while it follows its animation) a joint has nothing
    // to do: Bullet never solves it, yet sorts it with the others on every step. It stays out of
    // the world, keeping only what it says about collisions between the two, until a rebuild of
    // either body (a ragdoll let go) builds it again.
    const bool inert = a->applied.isKinematic && (!b || b->applied.isKinematic);
    if (inert) {
        if (!j.enableCollision) {
            c->getRigidBodyA().addConstraintRef(c.get());
            c->getRigidBodyB().addConstraintRef(c.get());
        }
    } else {
        world_->addConstraint(c.get(), !j.enableCollision);
    }
    ++stats_.jointsBuilt;
    jp.a = a;
    jp.b = b;
    jp.constraint = std::move(c);
}

void PhysicsWorld::CheckBrokenJoints() {
    for (auto& j : joints_)
        if (j->constraint && !j->constraint->isEnabled()) {
            j->joint->MarkBroken();
            DropJointConstraint(*j);
        }
}

}  // namespace engine::physics_detail
