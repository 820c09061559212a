#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using NotificationsTest = test::PhysicsFixture;

// A static trigger volume with a listener, and a ball that falls through it.
struct Volume {
    GameObject* zone;
    test::Listener* zoneEars;
    GameObject* ball;
    test::Listener* ballEars;
};

Volume MakeVolume(test::PhysicsFixture&, GameObject* zone, GameObject* ball) {
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    return {zone, zone->AddComponent<test::Listener>(), ball, ball->AddComponent<test::Listener>()};
}

TEST_F(NotificationsTest, TriggerEnterAndExitExactlyOnceEachWithStayBetween) {
    Volume v = MakeVolume(*this, Box("Zone", {0, 5, 0}, {4, 2, 4}), Sphere("Ball", {0, 8, 0}, 0.25f, 1));
    StepPhysics(100);  // falls through the 2 m volume and on
    EXPECT_EQ(v.zoneEars->Count("TriggerEnter", "Ball"), 1);
    EXPECT_EQ(v.zoneEars->Count("TriggerExit", "Ball"), 1);
    EXPECT_GT(v.zoneEars->Count("TriggerStay", "Ball"), 2);
    // Both sides hear it, and a trigger never pushes.
    EXPECT_EQ(v.ballEars->Count("TriggerEnter", "Zone"), 1);
    EXPECT_EQ(v.ballEars->Count("TriggerExit", "Zone"), 1);
    EXPECT_EQ(v.ballEars->Count("CollisionEnter"), 0);
    EXPECT_LT(v.ball->transform()->position().y, 0.f);
    // Order: enter, stays, exit.
    ASSERT_FALSE(v.zoneEars->events.empty());
    EXPECT_EQ(v.zoneEars->events.front().kind, "TriggerEnter");
    EXPECT_EQ(v.zoneEars->events.back().kind, "TriggerExit");
}

TEST_F(NotificationsTest, DestroyingOrDisablingInsideTheVolumeEndsTheOverlapOnce) {
    struct Row {
        const char* name;
        int how;  // 0 destroy at end of frame, 1 destroy now, 2 disable the collider, 3 deactivate the object
    };
    for (Row row : {Row{"Destroy", 0}, Row{"DestroyImmediate", 1}, Row{"disable collider", 2}, Row{"deactivate", 3}}) {
        SCOPED_TRACE(row.name);
        Volume v = MakeVolume(*this, Box("Zone", {0, 0, 0}, {4, 4, 4}), Sphere("Ball", {0, 0, 0}, 0.25f, 1));
        v.ball->GetComponent<Rigidbody>()->useGravity = false;
        StepPhysics(3);
        ASSERT_EQ(v.zoneEars->Count("TriggerEnter", "Ball"), 1);
        if (row.how == 0) Destroy(v.ball);
        else if (row.how == 1) DestroyImmediate(v.ball);
        else if (row.how == 2) v.ball->GetComponent<Collider>()->SetEnabled(false);
        else v.ball->SetActive(false);
        StepPhysics(5);
        EXPECT_EQ(v.zoneEars->Count("TriggerExit", "Ball"), 1);
        EXPECT_EQ(v.zoneEars->Count("TriggerEnter", "Ball"), 1);
        if (row.how >= 2) {
            // Back again: a new overlap.
            if (row.how == 2) v.ball->GetComponent<Collider>()->SetEnabled(true);
            else v.ball->SetActive(true);
            StepPhysics(2);
            EXPECT_EQ(v.zoneEars->Count("TriggerEnter", "Ball"), 2);
            DestroyImmediate(v.ball);
            EXPECT_EQ(v.zoneEars->Count("TriggerExit", "Ball"), 2);
        }
        DestroyImmediate(v.zone);
        StepPhysics(1);
    }
}

TEST_F(NotificationsTest, TriggersReportOnlyWhenABodyIsInvolved) {
    // Two static colliders overlapping: nothing. A kinematic body in a static trigger: reported.
    Volume a = MakeVolume(*this, Box("Zone", {0, 0, 0}, {4, 4, 4}), Box("Wall", {0, 0, 0}, {1, 1, 1}));
    GameObject* mover = Box("Mover", {10, 0, 0}, {1, 1, 1}, 1);
    mover->GetComponent<Rigidbody>()->isKinematic = true;
    StepPhysics(2);
    EXPECT_EQ(a.zoneEars->Count("TriggerEnter"), 0);
    mover->transform()->SetPosition({0.5f, 0, 0});
    StepPhysics(2);
    EXPECT_EQ(a.zoneEars->Count("TriggerEnter", "Mover"), 1);
    EXPECT_EQ(a.zoneEars->Count("TriggerEnter", "Wall"), 0);
}

TEST_F(NotificationsTest, TriggerFlagChangesAtRunTime) {
    Ground();
    GameObject* player = Box("Player", {0, 0.5f, 0}, {1, 1, 1}, 70);
    auto* ears = player->AddComponent<test::Listener>();
    GameObject* area = Box("Area", {0, 1, 0}, {3, 3, 3});
    area->GetComponent<Collider>()->isTrigger = true;
    StepPhysics(10);
    EXPECT_EQ(ears->Count("TriggerEnter", "Area"), 1);
    EXPECT_GT(ears->Count("CollisionStay", "Ground"), 0);
    // Seated in a vehicle: the player's own collider becomes a trigger, gravity off.
    auto* col = player->GetComponent<Collider>();
    col->isTrigger = true;
    player->GetComponent<Rigidbody>()->useGravity = false;
    StepPhysics(3);
    EXPECT_EQ(ears->Count("CollisionExit", "Ground"), 1);
    EXPECT_EQ(ears->Count("TriggerEnter", "Ground"), 1);  // now a trigger pair with the ground
    // A trigger-trigger pair with a static trigger and no solid body in it never reports.
    EXPECT_EQ(ears->Count("TriggerExit", "Area"), 0);
    col->isTrigger = false;
    player->GetComponent<Rigidbody>()->useGravity = true;
    StepPhysics(3);
    EXPECT_EQ(ears->Count("TriggerExit", "Ground"), 1);
    EXPECT_EQ(ears->Count("CollisionEnter", "Ground"), 2);
}

TEST_F(NotificationsTest, ContactBeginAndStayCarryPointsNormalAndVelocity) {
    GameObject* ground = Ground();
    auto* groundEars = ground->AddComponent<test::Listener>();
    GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1}, 5);
    auto* ears = crate->AddComponent<test::Listener>();
    for (int i = 0; i < 60 && ears->Count("CollisionEnter") == 0; ++i) StepPhysics(1);
    ASSERT_EQ(ears->Count("CollisionEnter", "Ground"), 1);
    const Collision& c = ears->lastEnter;
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.transform, ground->transform());
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.point.y, 0.f, 0.05f);
        EXPECT_GT(p.normal.y, 0.99f);  // from the ground toward the crate
        EXPECT_EQ(p.thisCollider, crate->GetComponent<Collider>());
    }
    // It hit at about sqrt(2 g h) with h = 1.5 m; the ground is still, so relative = -(crate velocity).
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.4f);
    EXPECT_EQ(groundEars->Count("CollisionEnter", "Crate"), 1);
    EXPECT_LT(groundEars->lastEnter.contacts.front().normal.y, -0.99f);
    StepPhysics(20);
    EXPECT_EQ(ears->Count("CollisionEnter"), 1);
    EXPECT_GE(ears->Count("CollisionStay", "Ground"), 20);
    // Lifting it off ends the contact.
    crate->transform()->SetPosition({0, 5, 0});
    StepPhysics(2);
    EXPECT_EQ(ears->Count("CollisionExit", "Ground"), 1);
}

TEST_F(NotificationsTest, CollidersOnChildObjectsReportToTheChildAndToTheBody) {
    Ground();
    GameObject* car = Make("Car");
    car->transform()->SetPosition({0, 1, 0});
    car->AddComponent<Rigidbody>()->mass = 100;
    auto* carEars = car->AddComponent<test::Listener>();
    GameObject* bumper = Box("Bumper", {0, 1, 0}, {1, 1, 1}, 0, car->transform());
    auto* bumperEars = bumper->AddComponent<test::Listener>();
    StepPhysics(40);
    EXPECT_EQ(carEars->Count("CollisionEnter", "Ground"), 1);
    EXPECT_EQ(bumperEars->Count("CollisionEnter", "Ground"), 1);
    EXPECT_EQ(bumper->GetComponent<Collider>()->attachedRigidbody(), car->GetComponent<Rigidbody>());
}

TEST_F(NotificationsTest, LayerMatrixKeepsIgnoredLayersApart) {
    Ground()->SetLayer(LayerMask::NameToLayer("Vehicle"));
    GameObject* copy = Box("Copy", {0, 2, 0}, {1, 1, 1}, 1);
    copy->SetLayer(LayerMask::NameToLayer("Vehicle Mesh Collider"));
    StepPhysics(60);
    EXPECT_LT(copy->transform()->position().y, -1.f);  // fell through: the pair never collides
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(12, 13));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 13));
}

TEST_F(NotificationsTest, ANotificationThatDestroysTheOtherSideIsSafe) {
    class Killer : public Component {
    public:
        void OnCollisionEnter(const Collision& c) override { DestroyImmediate(c.gameObject); }
    };
    Ground()->AddComponent<Killer>();
    GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, 1);
    auto* ears = crate->AddComponent<test::Listener>();
    Ref<GameObject> ref(crate);
    StepPhysics(60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Physics::bodyCount(), 0);
    (void)ears;
}

}  // namespace

namespace {

// Reads the other body at the moment the contact begins, as a breakable prop does.
class ImpactProbe : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& c) override {
        ++enters;
        otherVelocity = c.otherVelocity;
        relativeVelocity = c.relativeVelocity;
        bodySpeedNow = c.rigidbody ? c.rigidbody->velocity().magnitude() : -1.f;
    }
    int enters = 0;
    engine::Vector3 otherVelocity, relativeVelocity;
    float bodySpeedNow = 0;
};

TEST_F(NotificationsTest, AContactCarriesTheVelocitiesFromBeforeTheResponse) {
    GameObject* prop = Box("Prop", {3, 0, 0}, {1, 1, 1});
    auto* propEars = prop->AddComponent<ImpactProbe>();
    GameObject* truck = Box("Truck", {0, 0, 0}, {2, 1, 1}, 1000);
    auto* truckEars = truck->AddComponent<ImpactProbe>();
    auto* rb = truck->GetComponent<Rigidbody>();
    rb->useGravity = false;
    StepPhysics(1);
    rb->SetVelocity({8, 0, 0});
    for (int i = 0; i < 50 && propEars->enters == 0; ++i) StepPhysics(1);
    ASSERT_EQ(propEars->enters, 1);
    // The prop hears the speed the truck came in with, even though the static prop has already
    // stopped it by the time the notification goes out.
    EXPECT_NEAR(propEars->otherVelocity.x, 8.f, 0.05f);
    EXPECT_NEAR(propEars->relativeVelocity.x, 8.f, 0.05f);
    EXPECT_LT(propEars->bodySpeedNow, 8.f);
    // The truck hears a still prop; relative to itself the prop comes at it at 8 m/s.
    ASSERT_EQ(truckEars->enters, 1);
    EXPECT_TRUE(truckEars->otherVelocity == Vector3::zero());
    EXPECT_NEAR(truckEars->relativeVelocity.x, -8.f, 0.05f);
    EXPECT_EQ(truckEars->bodySpeedNow, -1.f);  // a static prop has no body
}

TEST_F(NotificationsTest, ATriggerOnAMovingBodyEntersAndLeavesAStaticTrigger) {
    // The moving side is a body whose only collider is a trigger (a seated driver, a pickup zone
    // carried along); the volume is a static trigger.
    GameObject* zone = Box("Zone", {5, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneEars = zone->AddComponent<test::Listener>();
    GameObject* carrier = Box("Carrier", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 10);
    carrier->GetComponent<BoxCollider>()->isTrigger = true;
    auto* carrierEars = carrier->AddComponent<test::Listener>();
    auto* rb = carrier->GetComponent<Rigidbody>();
    rb->useGravity = false;
    StepPhysics(1);
    rb->SetVelocity({10, 0, 0});
    StepPhysics(40);  // 0.8 s: 8 m, across the 2 m volume from 4 m to 6 m and out
    for (test::Listener* ears : {zoneEars, carrierEars}) {
        const char* other = ears == zoneEars ? "Carrier" : "Zone";
        EXPECT_EQ(ears->Count("TriggerEnter", other), 1) << other;
        EXPECT_EQ(ears->Count("TriggerExit", other), 1) << other;
        EXPECT_GE(ears->Count("TriggerStay", other), 5) << other;
        EXPECT_EQ(ears->Count("CollisionEnter"), 0);
    }
    // Two triggers never push each other.
    EXPECT_NEAR(rb->velocity().x, 10.f, 1e-3f);
}

}  // namespace
