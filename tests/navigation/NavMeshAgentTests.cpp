// Agents on a baked mesh, stepped through the frame loop.
#include <algorithm>
#include <cmath>

#include "engine/navigation/backend/CrowdSystem.h"
#include "engine/scene/Time.h"
#include "navigation/NavTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class NavMeshAgentTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        NavMeshCrowdSettings crowd;
        crowd.levelOfDetail = false;
        NavMesh::SetCrowdSettings(crowd);
        NavMesh::ClearFocusPoint();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        NavMesh::RemoveAllNavMeshData();
        NavMesh::SetCrowdSettings(NavMeshCrowdSettings{});
        NavMesh::ClearFocusPoint();
    }
    // An open square of ground, side m wide, with its top at y = 0.
    void Ground(float side = 80.0f) {
        NavMeshBuilder b;
        b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {side, 1, side});
        ASSERT_TRUE(NavMesh::AddNavMeshData(b.Bake("")));
    }
    NavMeshAgent* Agent(const std::string& name, const Vector3& at) {
        GameObject* go = Make(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    // Steps until the agent has no path or the time runs out; returns the game time it took.
    float WalkUntilArrived(NavMeshAgent* a, float limit, float* topSpeed = nullptr) {
        const double t0 = Time::time();
        float top = 0;
        while (a->hasPath() && Time::time() - t0 < limit) {
            Step();
            Vector3 v = a->velocity();
            top = std::max(top, std::sqrt(v.x * v.x + v.z * v.z));
        }
        if (topSpeed) *topSpeed = top;
        return static_cast<float>(Time::time() - t0);
    }
};

struct WalkCase {
    const char* name;
    float speed;         // m/s
    float acceleration;  // m/s^2
    float distance;      // m
    float stopping;      // m
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class AgentWalkTest : public NavMeshAgentTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(AgentWalkTest, ReachesItsDestinationAtItsSpeed) {
    const WalkCase& tc = GetParam();
    Ground();
    NavMeshAgent* a = Agent("Walker", {0, 0, -tc.distance * 0.5f});
    a->speed = tc.speed;
    a->acceleration = tc.acceleration;
    a->stoppingDistance = tc.stopping;
    ASSERT_TRUE(a->isOnNavMesh());
    const Vector3 target(0, 0, tc.distance * 0.5f);
    ASSERT_TRUE(a->SetDestination(target));
    EXPECT_TRUE(a->hasPath());
    EXPECT_TRUE(a->pathPending());

    float top = 0;
    const float took = WalkUntilArrived(a, 60.0f, &top);
    ASSERT_FALSE(a->hasPath()) << "did not arrive";
    const float travelled = tc.distance - tc.stopping;
    // Never faster than its speed; no slower than cruising plus speeding up and braking.
    EXPECT_LE(top, tc.speed * 1.02f);
    EXPECT_GT(top, tc.speed * 0.95f);
    EXPECT_GE(took, travelled / tc.speed);
    EXPECT_LE(took, travelled / tc.speed + 2.0f * tc.speed / tc.acceleration + 0.5f);
    const Vector3 p = a->transform()->position();
    EXPECT_NEAR(Vector3::Distance(p, target), tc.stopping, 0.15f);
    EXPECT_FALSE(a->pathPending());
    // It turned to face where it walked.
    EXPECT_GT(a->transform()->forward().z, 0.95f);
    // And it comes to rest there.
    Step(60);
    EXPECT_LT(a->velocity().magnitude(), 0.05f);
    EXPECT_NEAR(Vector3::Distance(a->transform()->position(), target), tc.stopping, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AgentWalkTest,
                         ::testing::Values(WalkCase{"walk", 2.0f, 8.0f, 20.0f, 0.0f},
                                           WalkCase{"run", 6.0f, 8.0f, 30.0f, 0.0f},
                                           WalkCase{"slow_start", 3.5f, 2.0f, 30.0f, 0.0f},
                                           WalkCase{"stops_short", 3.5f, 8.0f, 20.0f, 2.0f}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(NavMeshAgentTest, WalksAroundAWallNotThroughIt) {
    NavMeshBuilder b;
    b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {40, 1, 40});
    b.AddBox({0, 1.5f, 0}, Quaternion::identity(), {1, 3, 20}, 1, false);
    ASSERT_TRUE(NavMesh::AddNavMeshData(b.Bake("")));
    NavMeshAgent* a = Agent("A", {-5, 0, 0});
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    bool inside = false;
    for (int i = 0; i < 60 * 30 && a->hasPath(); ++i) {
        Step();
        const Vector3 p = a->transform()->position();
        inside = inside || (std::fabs(p.x) < 0.5f + a->radius * 0.9f && std::fabs(p.z) < 10.0f);
    }
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(inside);
    EXPECT_NEAR(a->transform()->position().x, 5.0f, 0.2f);
}

TEST_F(NavMeshAgentTest, FiftyAgentsCrossWithoutPassingThroughEachOther) {
    Ground(100);
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> goals;
    // Two files of 25 facing each other across 24 m; each agent heads for the other side.
    for (int i = 0; i < 50; ++i) {
        const float side = i < 25 ? -12.0f : 12.0f;
        const float x = static_cast<float>(i % 25) * 1.5f - 18.0f + (i < 25 ? 0.0f : 0.4f);
        NavMeshAgent* a = Agent("Agent" + std::to_string(i), {x, 0, side});
        a->speed = 3.0f;
        agents.push_back(a);
        goals.emplace_back(x, 0, -side);
    }
    for (size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(goals[i]));

    float closest = 1e9f;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        Step();
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j) {
                const Vector3 d = agents[i]->transform()->position() - agents[j]->transform()->position();
                closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
            }
        if (std::none_of(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->hasPath(); })) break;
    }
    // Bodies may press together a little, never overlap by more than a quarter of their width.
    EXPECT_GT(closest, 0.75f * 2.0f * agents[0]->radius);
    int arrived = 0;
    for (size_t i = 0; i < agents.size(); ++i)
        if (Vector3::Distance(agents[i]->transform()->position(), goals[i]) < 1.0f) ++arrived;
    EXPECT_GE(arrived, 48);
}

TEST_F(NavMeshAgentTest, DisablingDropsThePathAndEnablingPlacesItAgain) {
    Ground();
    NavMeshAgent* a = Agent("A", {0, 0, 0});
    ASSERT_TRUE(a->SetDestination({0, 0, 20}));
    Step(30);
    const Vector3 reached = a->transform()->position();
    ASSERT_GT(reached.z, 1.0f);

    a->SetEnabled(false);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->isOnNavMesh());
    Step(30);
    EXPECT_EQ(a->transform()->position(), reached);  // a disabled agent does not move

    // Moved while off, it comes back where its transform now stands, with no path.
    a->transform()->SetPosition({5, 0, 5});
    a->SetEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    Step(10);
    EXPECT_NEAR(a->transform()->position().x, 5.0f, 0.05f);
    EXPECT_NEAR(a->transform()->position().z, 5.0f, 0.05f);
    EXPECT_TRUE(a->SetDestination({5, 0, 15}));
    WalkUntilArrived(a, 20);
    EXPECT_NEAR(a->transform()->position().z, 15.0f, 0.15f);

    // The same for the object: deactivating it takes the agent off the mesh.
    ASSERT_TRUE(a->SetDestination({5, 0, -15}));
    a->gameObject()->SetActive(false);
    EXPECT_FALSE(a->isOnNavMesh());
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
}

TEST_F(NavMeshAgentTest, StoppedAgentKeepsItsPathAndResumes) {
    Ground();
    NavMeshAgent* a = Agent("A", {0, 0, -10});
    ASSERT_TRUE(a->SetDestination({0, 0, 10}));
    Step(60);
    a->SetIsStopped(true);
    Step(60);  // brakes within speed / acceleration
    const Vector3 held = a->transform()->position();
    Step(30);
    EXPECT_LT(Vector3::Distance(a->transform()->position(), held), 0.02f);
    EXPECT_TRUE(a->hasPath());
    EXPECT_GT(a->remainingDistance(), 5.0f);
    a->SetIsStopped(false);
    WalkUntilArrived(a, 20);
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.15f);

    // Speed 0 holds it the same way; ResetPath drops the path.
    ASSERT_TRUE(a->SetDestination({0, 0, -10}));
    a->speed = 0;
    Step(60);
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.3f);
    EXPECT_TRUE(a->hasPath());
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
}

TEST_F(NavMeshAgentTest, WarpAndOutsideMovesAndOffMeshRequests) {
    Ground(40);
    NavMeshAgent* a = Agent("A", {0, 0, 0});
    ASSERT_TRUE(a->SetDestination({0, 0, 15}));
    EXPECT_TRUE(a->Warp({-10, 0, -10}));
    EXPECT_FALSE(a->hasPath());
    EXPECT_NEAR(a->transform()->position().x, -10.0f, 0.01f);
    EXPECT_FALSE(a->Warp({300, 0, 300}));
    EXPECT_NEAR(a->transform()->position().x, -10.0f, 0.01f);  // refused warp leaves it

    // A script moving the transform moves the agent with it.
    ASSERT_TRUE(a->SetDestination({-10, 0, 10}));
    Step(5);
    a->transform()->SetPosition({10, 0, -10});
    Step(2);
    EXPECT_NEAR(a->transform()->position().x, 10.0f, 0.2f);
    WalkUntilArrived(a, 20);
    EXPECT_NEAR(a->transform()->position().x, -10.0f, 0.15f);
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.15f);

    // A destination far off the mesh is refused quietly; the path stays as it was.
    EXPECT_FALSE(a->SetDestination({300, 0, 300}));
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(log.Diagnostics().empty());
}

// Brains send their goal every frame: the same point asked again keeps the path it has, and is
// planned afresh only where that can differ (after arrival, a reset, a new mesh).
TEST_F(NavMeshAgentTest, TheSameDestinationAskedEveryFrameKeepsItsPath) {
    Ground();
    NavMeshAgent* a = Agent("A", {0, 0, -10});
    const Vector3 goal{0, 0, 10};
    ASSERT_TRUE(a->SetDestination(goal));
    Step(2);
    ASSERT_TRUE(a->hasPath());
    ASSERT_FALSE(a->pathPending());
    const double t0 = Time::time();
    while (a->hasPath() && Time::time() - t0 < 20) {
        ASSERT_TRUE(a->SetDestination(goal));
        EXPECT_FALSE(a->pathPending()) << "asked again, it does not wait for a new plan";
        Step();
    }
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.15f);
    EXPECT_NEAR(static_cast<float>(Time::time() - t0), 20.0f / a->speed, 1.5f) << "as fast as one that was asked once";

    // Arrived, moved away: the same point is a new walk.
    ASSERT_TRUE(a->Warp({0, 0, -5}));
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->hasPath());
    WalkUntilArrived(a, 20);
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.15f);

    // Reset on the way: asking the same point again plans it again.
    ASSERT_TRUE(a->Warp({0, 0, -10}));
    ASSERT_TRUE(a->SetDestination(goal));
    Step(10);
    a->ResetPath();
    ASSERT_FALSE(a->hasPath());
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->hasPath());

    // The ground rebuilt a metre higher: the same point is snapped onto the new mesh.
    NavMeshBuilder raised;
    raised.AddBox({0, 0.5f, 0}, Quaternion::identity(), {80, 1, 80});
    ASSERT_TRUE(NavMesh::AddNavMeshData(raised.Bake("")));
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_NEAR(a->destination().y, 1.0f, 0.2f);
    WalkUntilArrived(a, 20);
    EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.15f);
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(NavMeshAgentTest, WithoutAMeshRequestsAreRefusedOnceAndPlacementFollowsTheBake) {
    NavMeshAgent* a = Agent("Lonely", {1, 0, 1});
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({0, 0, 5}));
    EXPECT_FALSE(a->SetDestination({0, 0, 5}));
    EXPECT_EQ(log.Diagnostics().size(), 1u);
    EXPECT_TRUE(log.HasDiagnosticContaining("Lonely"));
    Ground();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination({0, 0, 5}));
    // Replacing the mesh places agents again and keeps their destinations.
    Ground(60);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->hasPath());
    WalkUntilArrived(a, 10);
    EXPECT_NEAR(a->transform()->position().z, 5.0f, 0.15f);
}

// An agent standing where the mesh does not reach waits for a place without searching the mesh
// again every frame; it is placed once it moves onto the mesh or a mesh comes that reaches it.
TEST_F(NavMeshAgentTest, AnAgentOffTheMeshIsLookedForAgainOnlyAfterAChange) {
    Ground(40);
    NavMeshAgent* a = Agent("Stranded", {60, 0, 0});
    NavMeshAgent* b = Agent("Walled in", {0, 0, 60});
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(b->isOnNavMesh());
    auto& crowd = navbackend::CrowdSystem::Instance();
    Step();
    Step(10);
    EXPECT_EQ(crowd.stats().placeSearches, 0) << "standing still, nothing has changed";
    EXPECT_FALSE(a->isOnNavMesh());
    // Moved onto the mesh by a script: placed on the next frame, where it was put.
    a->transform()->SetPosition({10, 0, 0});
    Step();
    EXPECT_EQ(crowd.stats().placeSearches, 1);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_NEAR(a->transform()->position().x, 10.0f, 0.05f);
    // A wider mesh reaches the other one.
    Ground(140);
    EXPECT_TRUE(b->isOnNavMesh());
    ASSERT_TRUE(b->SetDestination({0, 0, 50}));
    WalkUntilArrived(b, 10);
    EXPECT_NEAR(b->transform()->position().z, 50.0f, 0.15f);
    EXPECT_EQ(log.Diagnostics().size(), 2u) << "one warning for each, when it was first found off the mesh";
}

TEST_F(NavMeshAgentTest, DistantAgentsStepLessOftenButKeepTheirPace) {
    NavMeshCrowdSettings crowd;
    crowd.nearDistance = 10;
    crowd.farDistance = 20;
    crowd.farUpdateInterval = 4;
    NavMesh::SetCrowdSettings(crowd);
    Ground(120);
    NavMesh::SetFocusPoint({-50, 0, -50});
    NavMeshAgent* nearAgent = Agent("Near", {-50, 0, -45});
    NavMeshAgent* farAgent = Agent("Far", {30, 0, -10});
    ASSERT_TRUE(nearAgent->SetDestination({-50, 0, -35}));
    ASSERT_TRUE(farAgent->SetDestination({30, 0, 20}));
    Step(20);
    const auto& stats = navbackend::CrowdSystem::Instance().stats();
    EXPECT_EQ(stats.farAgents, 1);
    EXPECT_EQ(stats.nearAgents, 1);
    const float took = WalkUntilArrived(farAgent, 30) + 20.0f / 60.0f;
    EXPECT_NEAR(farAgent->transform()->position().z, 20.0f, 0.2f);
    EXPECT_GE(took, 30.0f / farAgent->speed);
    EXPECT_LE(took, 30.0f / farAgent->speed + 2.0f * farAgent->speed / farAgent->acceleration + 0.5f);
    // Between its steps the far agent's transform still moves every frame.
    ASSERT_TRUE(farAgent->SetDestination({30, 0, -10}));
    Step(40);
    Vector3 last = farAgent->transform()->position();
    int still = 0;
    for (int i = 0; i < 12; ++i) {
        Step();
        if (farAgent->transform()->position() == last) ++still;
        last = farAgent->transform()->position();
    }
    EXPECT_EQ(still, 0);
}

}  // namespace
