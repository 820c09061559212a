/*
 * Registers the joint types and their fields for reflection, and ties a joint's enabled state to
 * its place in the physics world. Enabling adds the joint and disabling removes it, so a disable
 * and enable pair makes the world take up edited fields.
 */
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/Reflect.h"

namespace engine {

BRAWLER_RECORD(SoftJointLimit, "SoftJointLimit") {
    r.Field("limit", &SoftJointLimit::limit);
    r.Field("bounciness", &SoftJointLimit::bounciness);
}

BRAWLER_COMPONENT(Joint, Component) {
    r.Field("connectedBody", &Joint::connectedBody);
    r.Field("anchor", &Joint::anchor);
    r.Field("axis", &Joint::axis);
    r.Field("enableCollision", &Joint::enableCollision);
    r.Field("breakForce", &Joint::breakForce);
}

BRAWLER_COMPONENT(CharacterJoint, Joint) {
    r.Field("swingAxis", &CharacterJoint::swingAxis);
    r.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    r.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    r.Field("swing1Limit", &CharacterJoint::swing1Limit);
    r.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

BRAWLER_COMPONENT(FixedJoint, Joint) {}

Joint::~Joint() = default;

void Joint::OnEnable() { physics_detail::PhysicsWorld::Get().AddJoint(this); }

// With no world there is nothing to remove the joint from, hence the null test.
void Joint::OnDisable() {
    if (auto* w = physics_detail::PhysicsWorld::Existing()) w->RemoveJoint(this);
}

}  // namespace engine
