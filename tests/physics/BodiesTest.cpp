/*
 * Drives rigid bodies through 0.02 s steps and checks their motion against simple arithmetic.
 * Objects come from the fixture's builders, where a mass above zero adds a Rigidbody and the
 * default of zero leaves a plain collider. Tests set fields or call methods on the body, advance
 * the world with StepPhysics, then read the result back from the Transform and the Rigidbody.
 * Loops over rows destroy their objects before the next row starts, because the rows build in the
 * same spot.
 */
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using BodiesTest = test::PhysicsFixture;

TEST_F(BodiesTest, ABoxFallsAndComesToRestOnTheGround) {
    Ground();
    GameObject* box = Box("Crate", {0, 3, 0}, {1, 1, 1}, 2);
    auto* rb = box->GetComponent<Rigidbody>();
    // 10 steps are 0.2 s, so the speed is about 9.81 * 0.2 = 1.96 m/s downward and the box is
    // still in the air.
    StepPhysics(10);
    EXPECT_LT(box->transform()->position().y, 3.0f);  // falling
    EXPECT_LT(rb->velocity().y, -1.0f);
    // The 2.5 m drop takes about 0.71 s, or 36 steps, so most of these 140 steps are left for
    // settling. The ground's top is at y = 0, which puts the resting centre at half the box
    // height, 0.5.
    StepPhysics(140);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    EXPECT_NEAR(box->transform()->position().x, 0.f, 0.01f);
    EXPECT_LT(Quaternion::Angle(box->transform()->rotation(), Quaternion::identity()), 1.f);
}

TEST_F(BodiesTest, FreeFallFollowsGravityAndGravityCanBeSwitchedOff) {
    GameObject* a = Sphere("A", {0, 100, 0}, 0.5f, 1);
    GameObject* b = Sphere("B", {5, 100, 0}, 0.5f, 1);
    b->GetComponent<Rigidbody>()->useGravity = false;
    StepPhysics(50);  // 1 s
    // Semi-implicit Euler at 50 Hz: v = g t, y drops by g t^2 / 2 plus half a step's worth.
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.01f);
    // Summing g * dt^2 * n over 50 steps gives 9.81 * 0.0004 * 1275 = 5.003 m, which is where the
    // extra 0.02 comes from.
    EXPECT_NEAR(100.f - a->transform()->position().y, 0.5f * 9.81f * (1.f + 0.02f), 0.05f);
    EXPECT_NEAR(b->transform()->position().y, 100.f, 1e-4f);
}

TEST_F(BodiesTest, VelocityWritesAreReadBackAndMoveTheBody) {
    GameObject* go = Sphere("Ball", {0, 10, 0}, 0.5f, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({3, 0, -2});
    EXPECT_EQ(rb->velocity(), Vector3(3, 0, -2));
    StepPhysics(50);
    EXPECT_NEAR(go->transform()->position().x, 3.f, 1e-3f);
    EXPECT_NEAR(go->transform()->position().z, -2.f, 1e-3f);
    rb->SetAngularVelocity({0, 2, 0});
    StepPhysics(1);
    EXPECT_NEAR(rb->angularVelocity().y, 2.f, 0.01f);
    // Non-finite writes are refused and named.
    rb->SetVelocity({NAN, 0, 0});
    EXPECT_TRUE(log.HasDiagnosticContaining("rigid body on 'Ball': refused a non-finite velocity"));
    // The refused write leaves the earlier velocity in place instead of zeroing it, so x still
    // reads 3.
    EXPECT_NEAR(rb->velocity().x, 3.f, 1e-3f);
}

TEST_F(BodiesTest, ImpulsesAndForcesInWorldAndOwnAxes) {
    struct Row {
        const char* name;
        ForceMode mode;
        bool relative;
        Vector3 expected;  // velocity after one step of a 2 kg body turned 90 degrees about y
    };
    // The input is 2 along x on a 2 kg body. Impulse divides by mass (2 / 2 = 1) and velocity
    // change does not (2). Force and acceleration act over one step: 2 * 0.02 / 2 = 0.02 and 2 *
    // 0.02 = 0.04.
    const Row rows[] = {
        {"impulse", ForceMode::Impulse, false, {1, 0, 0}},
        {"velocity change", ForceMode::VelocityChange, false, {2, 0, 0}},
        {"force", ForceMode::Force, false, {0.02f, 0, 0}},
        {"acceleration", ForceMode::Acceleration, false, {0.04f, 0, 0}},
        // Own +x of a body turned +90 about y is world -z.
        {"relative impulse", ForceMode::Impulse, true, {0, 0, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameObject* go = Sphere(row.name, {0, 0, 0}, 0.5f, 2);
        go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        auto* rb = go->GetComponent<Rigidbody>();
        rb->useGravity = false;
        StepPhysics(1);
        if (row.relative) rb->AddRelativeForce({2, 0, 0}, row.mode);
        else rb->AddForce({2, 0, 0}, row.mode);
        StepPhysics(1);
        EXPECT_LT((rb->velocity() - row.expected).magnitude(), 1e-3f) << rb->velocity().x << " " << rb->velocity().z;
        // The next row puts its sphere at the origin too, so one left behind would overlap it and
        // disturb the velocity.
        DestroyImmediate(go);
    }
}

TEST_F(BodiesTest, ForceAtAPositionOffTheCentreSpinsTheBody) {
    GameObject* go = Box("Plank", {0, 0, 0}, {2, 0.2f, 0.2f}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->useGravity = false;
    // Drag would bleed off some spin during the step and blur the comparison with the exact value
    // below.
    rb->angularDrag = 0;
    StepPhysics(1);
    // The push lands on the plank's end, 1 m from its centre. It gives the full linear speed, 1 /
    // 1 kg = 1 m/s, as well as the spin.
    rb->AddForceAtPosition({0, 1, 0}, {1, 0, 0}, ForceMode::Impulse);
    StepPhysics(1);
    EXPECT_NEAR(rb->velocity().y, 1.f, 1e-3f);
    // Torque r x F = (1,0,0) x (0,1,0) = +z; the plank's inertia about z is m (w^2 + h^2) / 12.
    float izz = (4.f + 0.04f) / 12.f;
    // izz is 4.04 / 12 = 0.337, so the expected spin is about 2.97 rad/s.
    EXPECT_NEAR(rb->angularVelocity().z, 1.f / izz, 0.05f);
    rb->SetAngularVelocity({0, 0, 0});
    rb->AddTorque({0, 0.5f, 0}, ForceMode::Impulse);
    StepPhysics(1);
    EXPECT_GT(rb->angularVelocity().y, 0.1f);
}

TEST_F(BodiesTest, CentreOfMassDefaultsToTheCollidersAndCanBeSet) {
    GameObject* car = Make("Car");
    car->AddComponent<Rigidbody>()->useGravity = false;
    // Mass 0 makes this a collider without a Rigidbody of its own, so it can count toward the
    // parent's body.
    GameObject* part = Box("Front", {0, 0, 2}, {1, 1, 1}, 0, car->transform());
    (void)part;
    StepPhysics(1);
    auto* rb = car->GetComponent<Rigidbody>();
    EXPECT_LT((rb->centerOfMass() - Vector3(0, 0, 2)).magnitude(), 1e-4f);
    // No step runs between this call and the checks, so the new centre must be readable at once.
    // The car is unrotated at the origin, so local and world centres have the same coordinates.
    rb->SetCenterOfMass({0, -0.5f, 0});
    EXPECT_LT((rb->worldCenterOfMass() - Vector3(0, -0.5f, 0)).magnitude(), 1e-4f);
    EXPECT_LT((car->transform()->position() - Vector3(0, 0, 0)).magnitude(), 1e-4f);  // the object does not jump
    // The collider on the child belongs to the car's body.
    EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), rb);
}

TEST_F(BodiesTest, FreezeConstraintsHoldTheirAxes) {
    Ground();
    GameObject* go = Box("Slider", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
    StepPhysics(1);
    // The velocity has equal parts on the frozen x and the free z, so the same push shows that one
    // axis holds while the other still slides. The z limit of 0.1 m is far below the frictionless
    // 1 m, leaving room for ground friction.
    rb->SetVelocity({5, 0, 5});
    rb->AddTorque({10, 10, 10}, ForceMode::Impulse);
    StepPhysics(10);
    EXPECT_NEAR(go->transform()->position().x, 0.f, 1e-4f);
    EXPECT_GT(go->transform()->position().z, 0.1f);
    EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::identity()), 0.01f);
}

TEST_F(BodiesTest, MovingATransformByHandMovesItsBodyBeforeTheNextStep) {
    GameObject* go = Sphere("Ball", {0, 0, 0}, 0.5f, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->useGravity = false;
    StepPhysics(1);
    rb->SetVelocity({1, 0, 0});
    go->transform()->SetPosition({10, 5, 0});
    StepPhysics(1);
    // The step picks up the new position first and then moves on from it: 10 + 1 * 0.02 = 10.02.
    EXPECT_NEAR(go->transform()->position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().y, 5.f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f);  // a teleport keeps the velocity
    // A static collider moved by hand is found at its new place.
    GameObject* wall = Box("Wall", {0, 0, 20}, {4, 4, 1});
    StepPhysics(1);
    wall->transform()->SetPosition({0, 0, 30});
    StepPhysics(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100));
    // The wall is 1 m thick and centred at z = 30, so its near face is at 29.5. A stale collider
    // would report 19.5.
    EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
}

TEST_F(BodiesTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Ground();
    GameObject* pusher = Box("Pusher", {-3, 1, 0}, {1, 2, 2}, 1);
    pusher->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    // The standing pusher must not disturb the crate, so the later motion can only come from the
    // pushing.
    StepPhysics(20);
    EXPECT_NEAR(crate->transform()->position().x, 0.f, 0.01f);
    // 100 moves of 0.05 m take the pusher from -3 to 2. The gap to the crate is 2 m, so contact
    // comes after about 40 of them.
    for (int i = 0; i < 100; ++i) {
        pusher->transform()->Translate({0.05f, 0, 0}, Space::World);  // 2.5 m/s
        StepPhysics(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.f, 1e-3f);   // never moved by the simulation
    EXPECT_NEAR(pusher->transform()->position().y, 1.f, 1e-4f);   // nor by gravity
    EXPECT_GT(crate->transform()->position().x, 2.4f);            // pushed ahead of it
    // Kinematic again -> dynamic: it falls.
    pusher->transform()->SetPosition({-10, 5, 0});
    pusher->GetComponent<Rigidbody>()->isKinematic = false;
    // 20 steps from rest drop it about 0.82 m, to roughly y = 4.18, well under the 4.5 limit.
    StepPhysics(20);
    EXPECT_LT(pusher->transform()->position().y, 4.5f);
}

TEST_F(BodiesTest, ContinuousDetectionStopsAFastBodyAtAThinWall) {
    struct Row {
        CollisionDetectionMode mode;
        bool stops;
    };
    for (Row row : {Row{CollisionDetectionMode::Discrete, false}, Row{CollisionDetectionMode::Continuous, true},
                    Row{CollisionDetectionMode::ContinuousSpeculative, true}}) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        GameObject* wall = Box("Wall", {0, 0, 5}, {10, 10, 0.1f});
        GameObject* shot = Sphere("Shot", {0, 0, 0}, 0.05f, 0.01f);
        auto* rb = shot->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->collisionDetectionMode = row.mode;
        StepPhysics(1);
        // The wall spans z = 4.95 to 5.05. A discrete body is tested at 0 and then at 8, so it
        // never overlaps the wall; the continuous modes have to catch the crossing in between.
        rb->SetVelocity({0, 0, 400});  // 8 m per step
        StepPhysics(3);
        EXPECT_EQ(shot->transform()->position().z < 5.f, row.stops) << shot->transform()->position().z;
        DestroyImmediate(shot);
        DestroyImmediate(wall);
    }
}

TEST_F(BodiesTest, BadFieldValuesAreNamedAndReplaced) {
    GameObject* go = Box("Bad", {0, 0, 0}, {1, -1, 1}, 1);
    // Box adds no Rigidbody for a mass that is not positive, so the body is built with mass 1 and
    // the bad value written afterwards.
    go->GetComponent<Rigidbody>()->mass = -3;
    StepPhysics(1);
    EXPECT_TRUE(log.HasDiagnosticContaining("collider on 'Bad': size.y must be positive"));
    EXPECT_TRUE(log.HasDiagnosticContaining("rigid body on 'Bad': mass must be positive"));
    EXPECT_LT(go->transform()->position().y, 0.f);  // still simulated
}

TEST_F(BodiesTest, SceneUnloadDropsEveryBody) {
    Ground();
    Box("Crate", {0, 2, 0}, {1, 1, 1}, 1);
    StepPhysics(1);
    // The ground is a collider without a body, hence one body but two colliders.
    EXPECT_EQ(Physics::bodyCount(), 1);
    EXPECT_EQ(Physics::colliderCount(), 2);
    scene = SceneManager::CreateEmptyScene("next");
    // No step runs after the scene change, so the counts must already be zero when the new scene
    // is returned. The ray below would hit the old crate or ground if either had stayed.
    EXPECT_EQ(Physics::bodyCount(), 0);
    EXPECT_EQ(Physics::colliderCount(), 0);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), 100));
    GameObject* again = Box("Again", {0, 2, 0}, {1, 1, 1}, 1);
    StepPhysics(5);
    EXPECT_LT(again->transform()->position().y, 2.f);
}

}  // namespace

namespace {

// Rotation freezes hold the body's own axes. A motorcycle that freezes rotation about z keeps
// from rolling about its own forward axis whichever way it heads, and still pitches and turns.
TEST_F(BodiesTest, AFrozenRotationAxisIsTheBodysOwn) {
    struct Row {
        const char* heading;
        float yaw;  // deg
    };
    // At yaw 0 the body's z and world z coincide, so that row cannot tell the two apart. At yaw 90
    // forward is world x, and a freeze on world z would block pitch and let the bike roll.
    const Row rows[] = {{"along z", 0}, {"along x", 90}, {"diagonal", 45}, {"back along -x", -90}};
    for (const Row& row : rows) {
        GameObject* bike = Box(std::string("Bike ") + row.heading, {0, 5, 0}, {0.3f, 1.0f, 2.0f}, 200);
        bike->transform()->SetEulerAngles({0, row.yaw, 0});
        auto* rb = bike->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->constraints = RigidbodyConstraints::FreezeRotationZ;
        StepPhysics(1);
        // Both directions are taken before the shove. The turn check at the end measures against
        // this starting forward.
        const Vector3 forward = bike->transform()->forward();
        const Vector3 right = bike->transform()->right();
        // A hard shove on the side of the top (as a car hitting it would) and a spin about its
        // roll axis set directly: neither rolls it.
        rb->AddForceAtPosition(right * 4000.f, bike->transform()->position() + Vector3::up() * 0.5f, ForceMode::Impulse);
        rb->AddTorque(forward * 500.f, ForceMode::Impulse);
        StepPhysics(1);
        rb->SetAngularVelocity(forward * 3.f);
        // Left unfrozen, 3 rad/s over these 0.4 s would roll the bike by 1.2 rad, about 69
        // degrees.
        StepPhysics(20);
        EXPECT_LT(Vector3::Angle(bike->transform()->up(), Vector3::up()), 0.05f) << row.heading;
        EXPECT_LT(std::fabs(Vector3::Dot(rb->angularVelocity(), bike->transform()->forward())), 1e-3f) << row.heading;
        // Pitch (about its own right axis) and yaw stay free.
        rb->AddTorque(bike->transform()->right() * 200.f, ForceMode::Impulse);
        rb->AddTorque(Vector3::up() * 200.f, ForceMode::Impulse);
        // Taken alone, the pitch inertia is 200 * (1 + 4) / 12 = 83.3, giving 2.4 rad/s, or about
        // 0.48 rad in 0.2 s. Both limits below sit far under such motion and only prove that the
        // axes are free.
        StepPhysics(10);
        EXPECT_GT(std::fabs(bike->transform()->forward().y), 0.03f) << row.heading;  // pitched
        // Flattening forward onto the horizontal plane removes the pitch, so the angle counts only
        // the change of heading.
        EXPECT_GT(Vector3::Angle(Vector3::ProjectOnPlane(bike->transform()->forward(), Vector3::up()), forward), 2.f)
            << row.heading;  // turned
        // Forward is read again because the bike has pitched and turned: the frozen axis moves
        // with the body, and the spin along its present direction must still be zero.
        EXPECT_LT(std::fabs(Vector3::Dot(rb->angularVelocity(), bike->transform()->forward())), 1e-3f) << row.heading;
        DestroyImmediate(bike);
    }
}

}  // namespace
