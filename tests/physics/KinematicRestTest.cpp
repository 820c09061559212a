// Kinematic bodies rest while nothing moves them and joints between two of them stay out of the
// solver: what that must not change is what a body pushes, what a query finds and what a joint
// holds once a ragdoll is let go.
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

class KinematicRestTest : public test::PhysicsFixture {
protected:
    GameObject* KinematicBox(const std::string& name, Vector3 at, Vector3 size) {
        GameObject* go = Box(name, at, size);
        go->AddComponent<Rigidbody>()->isKinematic = true;
        return go;
    }
};

TEST_F(KinematicRestTest, AStillBodyPushesAtItsMoveSpeedOnceItMovesAgain) {
    Ground();
    GameObject* pusher = KinematicBox("Pusher", {0, 0.5f, 0}, {1, 1, 1});
    GameObject* crate = Box("Crate", {1.6f, 0.5f, 0}, {1, 1, 1}, 5);
    StepPhysics(30);  // the pusher stands: it rests, the crate settles
    EXPECT_FALSE(pusher->GetComponent<Rigidbody>()->IsSleeping()) << "a kinematic body never reads as asleep";
    EXPECT_NEAR(crate->transform()->position().x, 1.6f, 1e-3f) << "the still pusher moved the crate";

    for (int i = 0; i < 40; ++i) {  // 1 m/s toward the crate: 0.8 m, touching after 0.1 m
        pusher->transform()->SetPosition(pusher->transform()->position() + Vector3(0.02f, 0, 0));
        StepPhysics();
    }
    EXPECT_GT(crate->transform()->position().x, 1.75f) << "the waking pusher did not push";
    EXPECT_NEAR(crate->GetComponent<Rigidbody>()->velocity().x, 1.0f, 0.2f)
        << "the crate is not pushed at the pusher's speed";
}

TEST_F(KinematicRestTest, QueriesFindARestingBodyWhereItWasLastMoved) {
    Ground();
    GameObject* box = KinematicBox("Box", {0, 1, 0}, {1, 1, 1});
    StepPhysics(5);
    box->transform()->SetPosition({20, 1, 0});  // one move, then it rests there
    StepPhysics(10);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({20, 1, -5}, Vector3::forward(), hit, 10, LayerMask::Everything()));
    EXPECT_EQ(hit.collider->gameObject(), box);
    EXPECT_FALSE(Physics::Raycast({0, 1, -5}, Vector3::forward(), 10, LayerMask::Everything()));
    // And a dynamic body dropped on the resting one lands on it.
    GameObject* ball = Sphere("Ball", {20, 3, 0}, 0.25f, 1);
    StepPhysics(100);
    EXPECT_NEAR(ball->transform()->position().y, 1.75f, 0.05f);
}

TEST_F(KinematicRestTest, AJointBetweenKinematicBodiesHoldsOnceOneOfThemIsLetGo) {
    GameObject* upper = KinematicBox("Upper", {0, 3, 0}, {0.3f, 0.3f, 0.3f});
    GameObject* lower = KinematicBox("Lower", {0, 2.5f, 0}, {0.3f, 0.3f, 0.3f});
    auto* joint = lower->AddComponent<CharacterJoint>();
    joint->connectedBody = upper->GetComponent<Rigidbody>();
    joint->anchor = {0, 0.25f, 0};
    StepPhysics(10);
    lower->GetComponent<Rigidbody>()->isKinematic = false;  // the ragdoll let go
    StepPhysics(100);
    EXPECT_NEAR(Vector3::Distance(lower->transform()->position(), upper->transform()->position()), 0.5f, 0.05f)
        << "the joint did not hold the let-go body";
}

}  // namespace
