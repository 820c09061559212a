#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using QueriesTest = test::PhysicsFixture;

// Layout: ground (Terrain) below the origin, a wall (Walls) 5 m ahead, a trigger 2 m ahead, a
// ball body (Default) 8 m ahead.
class QueryScene : public test::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        terrain = LayerMask::NameToLayer("Terrain");
        walls = LayerMask::NameToLayer("Walls");
        Ground()->SetLayer(terrain);
        wall = Box("Wall", {0, 1, 5}, {4, 2, 0.5f});
        wall->SetLayer(walls);
        trigger = Box("Zone", {0, 1, 2}, {1, 1, 1});
        trigger->GetComponent<Collider>()->isTrigger = true;
        ball = Sphere("Ball", {0, 1, 8}, 0.5f, 1);
        ball->GetComponent<Rigidbody>()->isKinematic = true;
        StepPhysics(1);
    }
    int terrain = 0, walls = 0;
    GameObject* wall = nullptr;
    GameObject* trigger = nullptr;
    GameObject* ball = nullptr;
};

TEST_F(QueryScene, RaycastFindsTheClosestHitWithItsDetails) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, hit, 100, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject, wall);
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
    EXPECT_EQ(hit.transform, wall->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
    EXPECT_LT((hit.point - Vector3(0, 1, 4.75f)).magnitude(), 1e-3f);
    EXPECT_LT((hit.normal - Vector3(0, 0, -1)).magnitude(), 1e-3f);
    // Short of it: nothing, and an empty hit sits at the origin.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::forward(), hit, 4, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.point, Vector3(0, 0, 0));
}

TEST_F(QueriesTest, RaycastKeepsTheNearerOfTwoStackedStatics) {
    // A 2 cm deck lying on the ground: within the shapes' collision margin of each other.
    GameObject* ground = Ground();
    GameObject* deck = Box("Deck", {0, 0.01f, 0}, {20, 0.02f, 20});
    StepPhysics(1);
    for (float x : {-3.f, 0.f, 0.08f, 2.5f}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 0.4f, 1.5f}, Vector3::down(), hit, 5.f));
        EXPECT_EQ(hit.gameObject, deck) << "x " << x << ": hit " << (hit.gameObject == ground ? "the ground" : "?");
        EXPECT_NEAR(hit.point.y, 0.02f, 1e-3f);
    }
}

TEST_F(QueryScene, MasksAndTriggersChooseWhatRaysSee) {
    struct Row {
        const char* name;
        LayerMask mask;
        QueryTriggerInteraction triggers;
        bool globalTriggers;
        const char* expected;  // "" = no hit
    };
    const Row rows[] = {
        {"global setting on", LayerMask::Everything(), QueryTriggerInteraction::UseGlobal, true, "Zone"},
        {"global setting off", LayerMask::Everything(), QueryTriggerInteraction::UseGlobal, false, "Wall"},
        {"ignore triggers", LayerMask::Everything(), QueryTriggerInteraction::Ignore, true, "Wall"},
        {"collide with triggers", LayerMask::Everything(), QueryTriggerInteraction::Collide, false, "Zone"},
        {"walls not in the mask", LayerMask::GetMask({"Default"}), QueryTriggerInteraction::Ignore, true, "Ball"},
        {"only terrain", LayerMask::GetMask({"Terrain"}), QueryTriggerInteraction::Collide, true, ""},
        {"default layers", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, "Wall"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Physics::SetQueriesHitTriggers(row.globalTriggers);
        RaycastHit hit;
        bool found = Physics::Raycast({0, 1, 0}, Vector3::forward(), hit, 100, row.mask, row.triggers);
        EXPECT_EQ(found, row.expected[0] != '\0');
        EXPECT_EQ(found ? hit.gameObject->name() : std::string(), row.expected);
    }
}

TEST_F(QueryScene, RaycastAllListsEveryColliderNearestFirst) {
    auto hits = Physics::RaycastAll({0, 1, -1}, Vector3::forward(), 100, LayerMask::Everything(), QueryTriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject, trigger);
    EXPECT_EQ(hits[1].gameObject, wall);
    EXPECT_EQ(hits[2].gameObject, ball);
    EXPECT_EQ(hits[2].rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_LT(hits[1].distance, hits[2].distance);
}

TEST_F(QueryScene, RaysAndSweepsIgnoreWhatTheyStartIn) {
    RaycastHit hit;
    // Starting inside the wall: the ball behind it is the first hit.
    ASSERT_TRUE(Physics::Raycast({0, 1, 5}, Vector3::forward(), hit, 100, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject, ball);
    // Inside the ground looking down: nothing below it.
    EXPECT_FALSE(Physics::Raycast({0, -0.5f, 0}, Vector3::down(), hit, 100));
    // A sphere starting in the trigger, with triggers seen, skips it.
    ASSERT_TRUE(Physics::SphereCast({0, 1, 2}, 0.3f, Vector3::forward(), hit, 100, LayerMask::Everything(),
                                    QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject, wall);
    EXPECT_NEAR(hit.distance, 5.f - 0.25f - 0.3f - 2.f, 0.02f);
    // Linecast between two points, and none past the end point.
    ASSERT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 10}, hit, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject, wall);
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 4.5f}, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
}

TEST_F(QueryScene, SphereCastReportsTheCentreTravelAndTheSurfacePoint) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 3, 0}, 0.5f, Vector3::down(), hit, 10, LayerMask::GetMask({"Terrain"})));
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
    EXPECT_NEAR(hit.point.y, 0.f, 0.02f);
    EXPECT_GT(hit.normal.y, 0.99f);
    EXPECT_FALSE(Physics::SphereCast({0, 3, 0}, 0.5f, Vector3::down(), hit, 2, LayerMask::GetMask({"Terrain"})));
}

TEST_F(QueryScene, OverlapsReportEveryColliderTheyTouchTheCallersOwnIncluded) {
    // The kinematic ball's own box test: the ball itself is in the list.
    auto found = Physics::OverlapSphere({0, 1, 8}, 0.6f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), ball);
    // An oriented box across wall and trigger.
    auto both = Physics::OverlapBox({0, 1, 3.5f}, {0.2f, 0.2f, 1.6f}, Quaternion::identity(), LayerMask::Everything(),
                                    QueryTriggerInteraction::Collide);
    EXPECT_EQ(both.size(), 2u);
    // Turned 90 degrees it is short along z and touches neither.
    EXPECT_FALSE(Physics::CheckBox({0, 1, 3.5f}, {0.2f, 0.2f, 1.6f}, Quaternion::Euler(0, 90, 0), LayerMask::Everything(),
                                   QueryTriggerInteraction::Collide));
    // Ground check: a thin box at the feet against the ground layers.
    EXPECT_TRUE(Physics::CheckBox({0, 0.05f, 0}, {0.3f, 0.1f, 0.3f}, Quaternion::identity(), LayerMask::GetMask({"Terrain"})));
    EXPECT_FALSE(Physics::CheckBox({0, 0.2f, 0}, {0.3f, 0.1f, 0.3f}, Quaternion::identity(), LayerMask::GetMask({"Terrain"})));
    // Masks and triggers apply to overlaps too.
    EXPECT_TRUE(Physics::OverlapBox({0, 1, 2}, {0.1f, 0.1f, 0.1f}, Quaternion::identity(), LayerMask::Everything(),
                                    QueryTriggerInteraction::Ignore).empty());
    EXPECT_TRUE(Physics::CheckSphere({0, 1, 5}, 0.1f, LayerMask::GetMask({"Walls"})));
    EXPECT_FALSE(Physics::CheckSphere({0, 1, 5}, 0.1f, LayerMask::GetMask({"Default"})));
}

TEST_F(QueryScene, CompoundPartsAreReportedOneByOne) {
    GameObject* truck = Make("Truck");
    truck->transform()->SetPosition({20, 1, 0});
    truck->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* cab = Box("Cab", {20, 1, 1}, {1, 1, 1}, 0, truck->transform());
    GameObject* bed = Box("Bed", {20, 1, -1}, {1, 1, 1}, 0, truck->transform());
    bed->SetLayer(walls);
    StepPhysics(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({20, 1, 5}, Vector3::back(), hit, 10));
    EXPECT_EQ(hit.gameObject, cab);
    EXPECT_EQ(hit.rigidbody, truck->GetComponent<Rigidbody>());
    ASSERT_TRUE(Physics::Raycast({20, 1, 5}, Vector3::back(), hit, 10, LayerMask::GetMask({"Walls"})));
    EXPECT_EQ(hit.gameObject, bed);
    auto parts = Physics::OverlapBox({20, 1, 0}, {0.4f, 0.4f, 2}, Quaternion::identity());
    EXPECT_EQ(parts.size(), 2u);
    auto onlyBed = Physics::OverlapBox({20, 1, 0}, {0.4f, 0.4f, 2}, Quaternion::identity(), LayerMask::GetMask({"Walls"}));
    ASSERT_EQ(onlyBed.size(), 1u);
    EXPECT_EQ(onlyBed[0]->gameObject(), bed);
}

TEST_F(QueryScene, MeshCollidersAreHitOnTheirFrontFaces) {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->name = "ramp";
    mesh->positions = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    mesh->indices = {0, 2, 1, 0, 3, 2};  // clockwise from above in a left-handed world: faces up
    GameObject* plate = Make("Plate");
    plate->transform()->SetPosition({-20, 2, 0});
    auto* mc = plate->AddComponent<MeshCollider>();
    mc->SetSharedMesh(mesh);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-20, 5, 0}, Vector3::down(), hit, 10));
    EXPECT_EQ(hit.gameObject, plate);
    EXPECT_NEAR(hit.distance, 3.f, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.99f);
    // Bad data is refused with the reason and the collider keeps its mesh.
    auto bad = std::make_shared<PhysicsMesh>();
    bad->name = "broken";
    bad->positions = {{0, 0, 0}};
    bad->indices = {0, 1, 2};
    mc->SetSharedMesh(bad);
    EXPECT_TRUE(log.HasDiagnosticContaining("mesh collider on 'Plate': mesh 'broken' refused (index 1 is past the last vertex)"));
    EXPECT_EQ(mc->sharedMesh(), mesh);
}

TEST_F(QueriesTest, BadQueryInputIsRefusedWithADiagnostic) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({NAN, 0, 0}, Vector3::forward(), hit));
    EXPECT_TRUE(log.HasDiagnosticContaining("Physics.Raycast: refused a non-finite"));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero(), hit));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, -1, Vector3::forward(), hit));
    EXPECT_TRUE(log.HasDiagnosticContaining("Physics.SphereCast: radius must be positive"));
}

}  // namespace

namespace {

TEST_F(QueriesTest, RaysFromLevelWithACapsuleStillMeetIt) {
    // Rays that start beside a capsule's height band far from it were taken for rays starting
    // inside it, so characters were invisible to sight and shot rays. Static and on a body.
    for (bool body : {false, true}) {
        SCOPED_TRACE(body ? "body" : "static");
        GameObject* c = Make(body ? "Runner" : "Post");
        c->transform()->SetPosition({0, 0, 0});
        auto* capsule = c->AddComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        if (body) c->AddComponent<Rigidbody>()->isKinematic = true;
        StepPhysics(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 1.5f, 20}, {0, 0, -1}, hit, 30.f));
        EXPECT_EQ(hit.gameObject, c);
        EXPECT_NEAR(hit.distance, 19.7f, 1e-2f);
        // Starting inside it still finds nothing.
        EXPECT_FALSE(Physics::Raycast({0, 1.0f, 0.1f}, {0, 0, -1}, 0.2f));
        DestroyImmediate(c);
        StepPhysics(1);
    }
}

}  // namespace
