// The warehouse of the shipped city as its visitors use it: the navigation mesh carries a route
// from the street through the sliding door and up the metal stairs to the mezzanine in both
// levels, and the player, steered along that route by its own stick, climbs the stairs and
// comes back down them to the door without catching on a tread.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "game_story/ChainRouteFixture.h"
#include "tools/city/CityGenerator.h"

namespace test {
namespace {

using engine::Vector3;

const tools::CityLayout& Layout() {
    static const tools::CityLayout city = tools::CityGenerator::Generate();
    return city;
}

Vector3 Landmark(const char* name) {
    for (const tools::CitySpot& s : Layout().spots)
        if (s.name == name) return s.position;
    ADD_FAILURE() << "no landmark " << name;
    return {};
}

// In front of the door, on the lot between the door and the pavement.
const Vector3 kBeforeDoor(42.f, 0.15f, 25.f);

class Warehouse : public ChainRouteFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Every frame of a walk: where the player stood.
    struct Sample {
        Vector3 at;
    };

    // Steers the player toward the next corner of the mesh route to `goal` (asked again every
    // few frames, as ChainRouteFixture::FollowRoute does), recording where it is each frame; no
    // sidestepping, so a tread it catches on shows as a stall. At a walk: a run swings wide of
    // the corners and off the mezzanine's open edge, as it would for a player.
    bool Walk(const Vector3& goal, std::vector<Sample>& trace, float seconds = 60.f) {
        Vector3 corner = goal;
        bool ok = false;
        for (int f = 0; f < seconds / kStep; ++f) {
            const Vector3 at = At();
            trace.push_back({at});
            if (std::hypot(goal.x - at.x, goal.z - at.z) < 0.6f) {
                ok = true;
                break;
            }
            if (f % 5 == 0 && !NextCorner(at, goal, corner)) {
                stuck << "no walkable route from (" << at.x << ", " << at.y << ", " << at.z << ")";
                break;
            }
            Push(corner);
            Frames(1);
        }
        LetGo();
        if (!ok && stuck.str().empty())
            stuck << "the walk to (" << goal.x << ", " << goal.z << ") ended at (" << At().x << ", " << At().y << ", "
                  << At().z << ")";
        return ok;
    }

    // The longest time the player made less than 0.25 m of headway over the ground.
    static float LongestStall(const std::vector<Sample>& trace) {
        float longest = 0;
        size_t from = 0;
        for (size_t i = 1; i < trace.size(); ++i) {
            const Vector3 d = trace[i].at - trace[from].at;
            if (std::hypot(d.x, d.z) >= 0.25f) {
                from = i;
                continue;
            }
            longest = std::max(longest, static_cast<float>(i - from) * kStep);
        }
        return longest;
    }

    // The part of a walk on the flight (its run along x, inside its width).
    static std::vector<Sample> OnTheStairs(const std::vector<Sample>& trace) {
        const tools::CityBox* ramp = Layout().FindBox("WarehouseStairRamp");
        std::vector<Sample> out;
        if (!ramp) return out;
        const float half = ramp->size.x * 0.5f;
        for (const Sample& s : trace)
            if (s.at.x > 18.7f && s.at.x < 21.9f && std::fabs(s.at.z - ramp->position.z) < half) out.push_back(s);
        return out;
    }
};

// From the street in front of the door to the mezzanine's beacon and back: a complete route whose
// every leg runs on the mesh, through the doorway and over the stairs.
TEST_P(Warehouse, TheMeshLeadsFromTheStreetThroughTheDoorUpToTheMezzanine) {
    ASSERT_TRUE(LoadLevel(GetParam()));
    const Vector3 street(50.f, 0.f, 25.f);  // the road east of the warehouse's block
    const Vector3 top = Landmark("WarehouseMezzanine");
    for (const auto& [from, to] : {std::pair{street, top}, std::pair{top, street}}) {
        SCOPED_TRACE(from.x > to.x ? "up" : "down");
        // A beacon's post cuts a hole in the mesh; its rim is within a few metres.
        engine::NavMeshHit a, b;
        ASSERT_TRUE(engine::NavMesh::SamplePosition(from, a, 3.f, engine::NavMesh::AllAreas));
        ASSERT_TRUE(engine::NavMesh::SamplePosition(to, b, 3.f, engine::NavMesh::AllAreas));
        engine::NavMeshPath path;
        ASSERT_TRUE(engine::NavMesh::CalculatePath(a.position, b.position, engine::NavMesh::AllAreas, path));
        ASSERT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
        EXPECT_LT((path.corners.back() - b.position).magnitude(), 0.1f);
        bool throughDoor = false, overStairs = false;
        for (size_t i = 0; i + 1 < path.corners.size(); ++i) {
            const Vector3 p = path.corners[i], q = path.corners[i + 1];
            // Corners sit on the mesh's rim, so the leg is looked at between them, every 0.2 m.
            const int n = std::max(2, static_cast<int>(std::hypot(q.x - p.x, q.z - p.z) / 0.2f));
            for (int k = 1; k < n; ++k) {
                const Vector3 m = Vector3::Lerp(p, q, static_cast<float>(k) / static_cast<float>(n));
                engine::NavMeshHit on;
                ASSERT_TRUE(engine::NavMesh::SamplePosition(m, on, 0.5f, engine::NavMesh::AllAreas));
                EXPECT_LT(std::hypot(on.position.x - m.x, on.position.z - m.z), 0.05f)
                    << "the leg (" << p.x << ", " << p.z << ") - (" << q.x << ", " << q.z << ") leaves the mesh at ("
                    << m.x << ", " << m.z << ")";
                EXPECT_LT(std::fabs(on.position.y - m.y), 0.3f) << "at (" << m.x << ", " << m.z << ")";
            }
            // The leg that crosses the wall's line x = 38.85 does so in the doorway (z 23.5..26.5).
            if ((p.x - 38.85f) * (q.x - 38.85f) < 0) {
                const float z = p.z + (q.z - p.z) * (38.85f - p.x) / (q.x - p.x);
                EXPECT_NEAR(z, 25.f, 1.5f);
                throughDoor = true;
            }
            if (std::min(p.y, q.y) < 1.f && std::max(p.y, q.y) > 3.f) overStairs = true;
        }
        EXPECT_TRUE(throughDoor);
        EXPECT_TRUE(overStairs);
    }
}

// A walker of the crowd (a gunman's or a citizen's agent) goes in through the doorway and out
// again. The door opens for the player only, and the player is far off at the level's start: the
// agent crosses the shut leaves' line in a moment instead of waiting at them.
TEST_P(Warehouse, AnAgentWalksInThroughTheDoorAndOutAgain) {
    ASSERT_TRUE(LoadLevel(GetParam()));
    ASSERT_GT(std::hypot(At().x - 39.f, At().z - 25.f), 10.f) << "the player is far from the door";
    engine::GameObject* walker = Make("Walker");
    walker->transform()->SetPosition({45.f, 0.15f, 22.f});
    auto* agent = walker->AddComponent<engine::NavMeshAgent>();
    agent->speed = 3.5f;
    const Vector3 inside = Landmark("WarehouseInside") + Vector3(0, 0, -3.f);  // beside the floor's beacon
    for (const Vector3& goal : {inside, Vector3(45.f, 0.15f, 22.f)}) {
        SCOPED_TRACE(goal.x < 39.f ? "in" : "out");
        ASSERT_TRUE(agent->SetDestination(goal));
        float inDoorway = 0, seconds = 0;
        bool crossed = false;
        Vector3 last = walker->transform()->position();
        for (; seconds < 20.f; seconds += kStep) {
            Frames(1);
            const Vector3 at = walker->transform()->position();
            if ((last.x - 38.85f) * (at.x - 38.85f) <= 0 && last.x != at.x) {
                EXPECT_NEAR(at.z, 25.f, 1.5f) << "through the doorway, not the wall";
                crossed = true;
            }
            if (std::fabs(at.x - 38.85f) < 0.6f) inDoorway += kStep;
            last = at;
            if (!agent->pathPending() && std::hypot(goal.x - at.x, goal.z - at.z) < 0.5f) break;
        }
        EXPECT_LT(seconds, 20.f) << "the agent stopped at (" << last.x << ", " << last.z << ")";
        EXPECT_TRUE(crossed);
        EXPECT_LT(inDoorway, 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, Warehouse, ::testing::Values("level1", "level2"),
                         [](const auto& level) { return std::string(level.param); });

// The player's own stick, steered along the mesh, from the door up to level1's mezzanine beacon
// and back down and out: its height climbs and then falls with the flight, never by more than a
// riser at a time, and it never stands still against a tread.
TEST_F(Warehouse, ThePlayerClimbsTheStairsAndComesBackDownWithoutCatching) {
    ASSERT_TRUE(StartChain("level1"));
    if (engine::GameObject* giants = Find("Enemies")) giants->SetActive(false);
    PlacePlayer(kBeforeDoor + Vector3(0, 0.1f, 0));
    const Vector3 beacon = story->allObjectives[4]->transform()->position();
    ASSERT_GT(beacon.y, 3.f) << "target 4 is the mezzanine's beacon";
    // Up to the rim of the hole the beacon's post cuts in the mesh, next to it.
    engine::NavMeshHit rim;
    ASSERT_TRUE(engine::NavMesh::SamplePosition(beacon, rim, 3.f, engine::NavMesh::AllAreas));
    ASSERT_LT(std::hypot(rim.position.x - beacon.x, rim.position.z - beacon.z), 2.f);

    std::vector<Sample> up, down;
    ASSERT_TRUE(Walk(rim.position, up)) << stuck.str();
    EXPECT_GT(At().y, 3.f) << "on the mezzanine";
    ASSERT_TRUE(Walk(kBeforeDoor, down)) << stuck.str();
    EXPECT_LT(At().y, 0.4f) << "back on the lot";
    EXPECT_GT(At().x, 39.f) << "out of the door";

    for (const auto& [name, trace, sign] : {std::tuple{"up", &up, 1.f}, std::tuple{"down", &down, -1.f}}) {
        SCOPED_TRACE(name);
        EXPECT_LE(LongestStall(*trace), 0.5f);
        const std::vector<Sample> stairs = OnTheStairs(*trace);
        ASSERT_GT(stairs.size(), 10u) << "the walk went over the flight";
        // Over the flight the height goes one way only, a little at a time.
        float gained = 0;
        for (size_t i = 1; i < stairs.size(); ++i) {
            const float dy = (stairs[i].at.y - stairs[i - 1].at.y) * sign;
            EXPECT_GT(dy, -0.05f) << "at x " << stairs[i].at.x;
            EXPECT_LT(dy, 0.25f) << "at x " << stairs[i].at.x;
            gained += dy;
        }
        EXPECT_GT(gained, 2.f);
    }
}

}  // namespace
}  // namespace test
