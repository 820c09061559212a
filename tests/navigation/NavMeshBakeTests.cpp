// Baking, sampling, paths and the on-disk cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "navigation/NavTestSupport.h"

using namespace engine;

namespace {

// Checks navigation meshes end to end: a builder gathers boxes or triangles, bakes them into mesh
// data, and that data answers samples, paths and rays. Queries are static calls on a current mesh
// shared by the whole process, so a test adds its mesh before asking, and TearDown drops it before
// the next test. Cache tests pass Bake a folder instead and look at whether the result was built
// or loaded. Captured diagnostics show that bad input, settings and files are reported.
class NavMeshBakeTest : public ::testing::Test {
protected:
    // The echo switch is global, so TearDown must turn it back on for whatever tests run next in
    // the process.
    void SetUp() override { LogRouter::SetEchoToStderr(false); }
    void TearDown() override {
        NavMesh::RemoveAllNavMeshData();
        LogRouter::SetEchoToStderr(true);
    }
    // Bakes without the cache and makes the result current.
    std::shared_ptr<NavMeshData> BakeCurrent(const NavMeshBuilder& b) {
        auto data = b.Bake("");
        // A gtest ASSERT works only in a function returning void, so this records the failure and
        // still returns null. Callers assert on the result before they query.
        EXPECT_NE(data, nullptr);
        if (data) {
            EXPECT_TRUE(NavMesh::AddNavMeshData(data));
        }
        return data;
    }
    // gtest builds a new fixture for each test, so messages from one test are not seen by the
    // next.
    LogCapture log;
};

TEST_F(NavMeshBakeTest, BlockCityStreetsAreWalkableAndBuildingsAreNot) {
    navtest::BlockCity city;
    NavMeshBuilder b;
    city.AddTo(b);
    auto data = BakeCurrent(b);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->tileCount(), 1);
    EXPECT_GT(data->polygonCount(), 0);

    // Every street point is on the ground; every building centre is off the mesh, roof or floor.
    for (int i = 0; i < city.blocks; ++i) {
        NavMeshHit hit;
        // The probe starts 0.5 m above the slab, whose top is at y = 0, which is why the distance
        // below is about 0.5 and not 0.
        ASSERT_TRUE(NavMesh::SamplePosition(city.StreetPoint(i, 0) + Vector3(0, 0.5f, 0), hit, 1.0f, NavMesh::AllAreas))
            << "street " << i;
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
        EXPECT_NEAR(hit.distance, 0.5f, 0.15f);
        EXPECT_GT(hit.normal.y, 0.99f);
        EXPECT_EQ(hit.mask, 1);
        for (int j = 0; j < city.blocks; ++j) {
            const Vector3 c = city.BuildingCentre(i, j);
            // A building reaches 7 m from its centre and the search only 5 m, so no street is in
            // range and a hit could only be a floor or roof. Height 6 is the roof of the lowest
            // buildings, such as (0, 0); 30 is well above the tallest, at 18.
            for (float y : {0.0f, 6.0f, 30.0f})
                EXPECT_FALSE(NavMesh::SamplePosition({c.x, y, c.z}, hit, 5.0f, NavMesh::AllAreas))
                    << "building " << i << "," << j << " at y " << y;
        }
    }
    // From a building's centre the nearest walkable point is its street, past the agent radius.
    NavMeshHit edge;
    // With the default sizes this is (-12, 0, -12), and 20 m is enough to reach past the 7 m half
    // side to a street.
    const Vector3 c = city.BuildingCentre(1, 1);
    ASSERT_TRUE(NavMesh::SamplePosition(c, edge, 20.0f, NavMesh::AllAreas));
    // The footprint is a square along the axes, so a point is outside once either offset exceeds
    // the half side. The larger offset is therefore the one to test; a hit on the roof above the
    // centre would give nearly 0 and fail.
    const float fromCentre = std::max(std::fabs(edge.position.x - c.x), std::fabs(edge.position.z - c.z));
    EXPECT_GE(fromCentre, city.building * 0.5f + data->settings().agentRadius - 0.25f);

    // Across the city along the streets.
    NavMeshPath path;
    // There is one more street than there are building columns, so index blocks is valid and names
    // the last one. The walk runs from (-48, -51) to (48, 51) in x and z, corner to corner.
    ASSERT_TRUE(NavMesh::CalculatePath(city.StreetPoint(0, -city.half() + 2), city.StreetPoint(city.blocks, city.half() - 2),
                                       NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshBakeTest, PathGoesAroundAWall) {
    NavMeshBuilder b;
    b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {40, 1, 40});
    b.AddBox({0, 1.5f, 0}, Quaternion::identity(), {1, 3, 20}, 1, false);  // x -0.5..0.5, z -10..10
    ASSERT_NE(BakeCurrent(b), nullptr);

    NavMeshPath path;
    const Vector3 from(-5, 0, 0), to(5, 0, 0);
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Two corners would be a straight line through the wall; a detour needs a bend between start
    // and end. The straight way is 10 m, while going round an end takes at least 2 * sqrt(125),
    // about 22.4 m.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, from.x, 0.1f);
    EXPECT_NEAR(path.corners.back().x, to.x, 0.1f);
    // Round an end of the wall: at least twice the way from a side to the wall's end.
    EXPECT_GT(path.Length(), 2.0f * std::sqrt(5.0f * 5.0f + 10.0f * 10.0f) - 0.5f);
    // No leg crosses the wall's footprint.
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i - 1], c = path.corners[i];
        // Corners alone could lie on both sides of the wall, so points along each leg are tested
        // too. On an 11 m leg they are about 0.11 m apart, much finer than the 1 m thick wall.
        for (int k = 0; k <= 100; ++k) {
            const Vector3 p = Vector3::Lerp(a, c, static_cast<float>(k) / 100.0f);
            EXPECT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 10.0f) << "leg " << i << " enters the wall";
        }
    }

    // A straight walk is stopped by the wall, a radius short of it.
    NavMeshHit hit;
    // Raycast returns true when an edge stops the ray, so true means blocked, not clear.
    EXPECT_TRUE(NavMesh::Raycast(from, to, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -0.5f - b.settings.agentRadius, 0.25f);
    // The normal points back towards the start, against the ray's +x direction.
    EXPECT_LT(hit.normal.x, -0.9f);
    // Parallel to the wall the way is clear.
    EXPECT_FALSE(NavMesh::Raycast({-5, 0, -5}, {-5, 0, 5}, hit, NavMesh::AllAreas));
    // An unblocked ray still fills in hit, with the position at the ray's end.
    EXPECT_NEAR(hit.position.z, 5.0f, 0.01f);
}

struct ClosedBoxCase {
    const char* name;
    float height;   // m
    float yaw;      // deg
    bool walkable;  // roof walkable
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const ClosedBoxCase& c, std::ostream* os) { *os << c.name; }

class ClosedBoxTest : public NavMeshBakeTest, public ::testing::WithParamInterface<ClosedBoxCase> {};

// A closed box has a floor under it and enough height to stand in, so a bake that looked only at
// headroom would leave a walkable patch nobody can reach. Each case checks the inside, the roof
// and the ground around the box.
TEST_P(ClosedBoxTest, LeavesNoIslandInside) {
    const ClosedBoxCase& tc = GetParam();
    NavMeshBuilder b;
    b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {40, 1, 40});
    // Centring the box at half its height puts its base on the ground at y = 0 and its roof at y =
    // height.
    b.AddBox({0, tc.height * 0.5f, 0}, Quaternion::Euler(0, tc.yaw, 0), {10, tc.height, 10}, 1, tc.walkable);
    ASSERT_NE(BakeCurrent(b), nullptr);

    // The inside points lie at most about 3.2 m from the centre and the walls at least 5 m,
    // whatever the yaw. The 1.5 m search thus cannot reach the ground outside and pass for a hit
    // within.
    NavMeshHit hit;
    // The floor inside the box, with headroom far above an agent's height, is not walkable.
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2, 0.2f, -2), Vector3(-3, 0.5f, 1)})
        EXPECT_FALSE(NavMesh::SamplePosition(p, hit, 1.5f, NavMesh::AllAreas)) << "inside at " << p.x << "," << p.z;
    // So no path leads in: the nearest point reached is outside the box.
    NavMeshPath path;
    // Both outcomes are accepted: no path at all, or one that stops short. Only a complete path
    // would mean the inside is connected.
    if (NavMesh::CalculatePath({-15, 0, 0}, {0, 0, 0}, NavMesh::AllAreas, path)) {
        EXPECT_NE(path.status, NavMeshPathStatus::PathComplete);
    }
    // The roof is walkable exactly when the box says so.
    EXPECT_EQ(NavMesh::SamplePosition({0, tc.height, 0}, hit, 0.5f, NavMesh::AllAreas), tc.walkable);
    // The ground outside is untouched.
    EXPECT_TRUE(NavMesh::SamplePosition({-15, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
}

// Yaws of 30 and 45 degrees put the sides off the x and z axes. The last argument turns the case
// name into the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Boxes, ClosedBoxTest,
                         ::testing::Values(ClosedBoxCase{"low_obstacle", 3.0f, 0.0f, false},
                                           ClosedBoxCase{"tall_walkable_roof", 6.0f, 0.0f, true},
                                           ClosedBoxCase{"turned_walkable_roof", 4.0f, 30.0f, true},
                                           ClosedBoxCase{"turned_obstacle", 8.0f, 45.0f, false}),
                         [](const auto& c) { return std::string(c.param.name); });

struct SampleCase {
    const char* name;
    Vector3 point;
    float maxDistance;
    int areaMask;
    bool expectHit;
    Vector3 expectPosition;  // checked when a hit is expected
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class SamplePositionTest : public NavMeshBakeTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SamplePositionTest, FindsTheNearestPointWithinReach) {
    NavMeshBuilder b;
    // Area ids and query masks are separate things: the cases below find the road, area 2, with
    // mask 2 and not with mask 1.
    b.settings.areas = {{"Walkable", 1, 1.0f}, {"Road", 2, 1.0f}};
    b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {20, 1, 20});          // x, z in -10..10
    // The slabs meet at x = 10 with both tops at y = 0, so they form one floor whose area changes
    // at that line.
    b.AddBox({20, -0.5f, 0}, Quaternion::identity(), {20, 1, 20}, 2);      // a road slab, x 10..30
    ASSERT_NE(BakeCurrent(b), nullptr);
    EXPECT_EQ(NavMesh::GetAreaFromName("Road"), 2);

    const SampleCase& tc = GetParam();
    NavMeshHit hit;
    const bool found = NavMesh::SamplePosition(tc.point, hit, tc.maxDistance, tc.areaMask);
    ASSERT_EQ(found, tc.expectHit);
    EXPECT_EQ(hit.hit, tc.expectHit);
    if (found) {
        EXPECT_NEAR(hit.position.x, tc.expectPosition.x, 0.3f);
        EXPECT_NEAR(hit.position.y, tc.expectPosition.y, 0.15f);
        EXPECT_NEAR(hit.position.z, tc.expectPosition.z, 0.3f);
        // The distance is the straight line in 3D from the probe, height included, so it must
        // agree with the returned position almost exactly.
        EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, tc.point), 1e-4f);
        EXPECT_LE(hit.distance, tc.maxDistance);
        EXPECT_NE(hit.mask & tc.areaMask, 0);
    } else {
        // A miss leaves position and distance non-finite, so callers must check the result before
        // using either.
        EXPECT_FALSE(hit.position.IsFinite());
        EXPECT_FALSE(std::isfinite(hit.distance));
    }
}

// Beside the mesh, the slab ends at x = -10 but the walkable edge lies further in, near -9.5, so a
// probe at -12 needs 2.5 m of its 3 m reach. From x = 12 on the road, the walkable mask skips the
// ground underfoot and finds x = 10. Zero reach finds nothing even for a point on the surface.
INSTANTIATE_TEST_SUITE_P(
    Cases, SamplePositionTest,
    ::testing::Values(SampleCase{"above_ground", {2, 1, 3}, 2.0f, NavMesh::AllAreas, true, {2, 0, 3}},
                      SampleCase{"too_high_above", {2, 5, 3}, 2.0f, NavMesh::AllAreas, false, {}},
                      SampleCase{"beside_the_mesh", {-12, 0, 0}, 3.0f, NavMesh::AllAreas, true, {-9.5f, 0, 0}},
                      SampleCase{"far_away", {500, 0, 500}, 5.0f, NavMesh::AllAreas, false, {}},
                      SampleCase{"road_with_road_mask", {20, 0.5f, 0}, 1.0f, 2, true, {20, 0, 0}},
                      SampleCase{"road_with_walkable_mask_only", {20, 0.5f, 0}, 2.0f, 1, false, {}},
                      SampleCase{"walkable_mask_reaches_over", {12, 0, 0}, 5.0f, 1, true, {10, 0, 0}},
                      SampleCase{"zero_distance", {2, 0, 3}, 0.0f, NavMesh::AllAreas, false, {}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(NavMeshBakeTest, SecondBakeOfTheSameGeometryComesFromTheCache) {
    // The folder is emptied first, so a file left by an earlier run cannot make the first bake
    // load from the cache.
    const std::string dir = navtest::FreshCacheDir("second-bake");
    navtest::BlockCity city;
    NavMeshBuilder b;
    b.name = "city";
    city.AddTo(b);

    auto first = b.Bake(dir);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->loadedFromCache());
    auto second = b.Bake(dir);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->loadedFromCache());
    EXPECT_EQ(second->hash(), first->hash());
    EXPECT_EQ(second->polygonCount(), first->polygonCount());
    EXPECT_EQ(second->tileCount(), first->tileCount());

    // The cached mesh answers as the baked one does.
    NavMeshHit a, c;
    const Vector3 probe = city.StreetPoint(2, 7.3f) + Vector3(0.4f, 0.3f, 0);
    // Queries use the mesh added last, so a is answered by the baked mesh and c by the one read
    // back from disk.
    ASSERT_TRUE(NavMesh::AddNavMeshData(first));
    ASSERT_TRUE(NavMesh::SamplePosition(probe, a, 2, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::AddNavMeshData(second));
    ASSERT_TRUE(NavMesh::SamplePosition(probe, c, 2, NavMesh::AllAreas));
    EXPECT_EQ(a.position, c.position);

    // Other geometry or other settings bake again.
    NavMeshBuilder moved = b;
    // The copy keeps the city and adds one box, leaving b unchanged. The settings case below
    // therefore differs from b in the agent radius alone.
    moved.AddBox({0, 0.5f, 0}, Quaternion::identity(), {1, 1, 1}, 1, false);
    EXPECT_FALSE(moved.Bake(dir)->loadedFromCache());
    NavMeshBuilder wider = b;
    wider.settings.agentRadius = 0.8f;
    EXPECT_NE(wider.Hash(), b.Hash());
    EXPECT_FALSE(wider.Bake(dir)->loadedFromCache());
    // Finding no usable entry for new geometry or settings is an ordinary miss and must not be
    // logged.
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(NavMeshBakeTest, DamagedCacheFileIsReportedAndBakedAgain) {
    const std::string dir = navtest::FreshCacheDir("damaged");
    NavMeshBuilder b;
    b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {20, 1, 20});
    ASSERT_NE(b.Bake(dir), nullptr);
    // Exactly one file must exist, because the next line takes the first directory entry as the
    // cache file.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    const auto file = std::filesystem::directory_iterator(dir)->path();
    {
        // Opening for both reading and writing keeps the contents; writing alone would truncate
        // the file. One byte is overwritten and the length stays the same, so size alone cannot
        // reveal the damage. The inner scope closes the stream, flushing the byte before the next
        // bake reads it.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x5a');
    }
    auto again = b.Bake(dir);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->loadedFromCache());
    EXPECT_TRUE(log.HasDiagnosticContaining("damaged"));
    // The rebake rewrote the file; the next load is clean.
    log.Clear();
    // The log was cleared because the earlier damage report would otherwise fail the empty check
    // that follows.
    EXPECT_TRUE(b.Bake(dir)->loadedFromCache());
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(NavMeshBakeTest, BadInputIsRefusedWithOneDiagnostic) {
    NavMeshBuilder b;
    b.name = "bad";
    // Three vertices allow indices 0 to 2, so 3 is out of range. The calls after it try an index
    // count that is not a multiple of three, a negative box size and an area id that is too large.
    EXPECT_FALSE(b.AddTriangles({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 3}));
    EXPECT_TRUE(log.HasDiagnosticContaining("index 3"));
    EXPECT_FALSE(b.AddTriangles({{0, 0, 0}, {0, 0, 1}}, {0, 1}));
    EXPECT_FALSE(b.AddBox({0, 0, 0}, Quaternion::identity(), {1, -1, 1}));
    EXPECT_FALSE(b.AddBox({0, 0, 0}, Quaternion::identity(), {1, 1, 1}, 40));
    // A refused call adds nothing, so the builder is still empty and the bake has no geometry to
    // work on.
    EXPECT_TRUE(b.sources().empty());
    EXPECT_EQ(b.Bake(""), nullptr);
    EXPECT_TRUE(log.HasDiagnosticContaining("bake failed"));
    EXPECT_FALSE(NavMesh::AddNavMeshData(nullptr));
    NavMeshHit hit;
    // With no current mesh a query simply returns false.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
}

TEST_F(NavMeshBakeTest, TriangleSoupFloorsFollowTheirWinding) {
    // A floor quad facing up, and a ramp steeper than the agent may climb.
    NavMeshBuilder b;
    // Order decides the facing: the first triangle's edges are (0, 0, 20) and (20, 0, 20), and
    // their cross product is (0, 400, 0), which points up.
    ASSERT_TRUE(b.AddTriangles({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}}, {0, 1, 2, 0, 2, 3}));
    // The ramp rises 10 m over 5 m, about 63 degrees. It is wound to face upwards, so its slope
    // alone keeps the probe at its middle from finding anything.
    ASSERT_TRUE(b.AddTriangles({{20, 0, -5}, {20, 0, 5}, {25, 10, 5}, {25, 10, -5}}, {0, 1, 2, 0, 2, 3}));
    ASSERT_NE(BakeCurrent(b), nullptr);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0.3f, 0}, hit, 1, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({22.5f, 5, 0}, hit, 1, NavMesh::AllAreas));

    // The same floor wound the other way faces down: nothing to walk on.
    NavMeshBuilder down;
    // AddTriangles accepts this winding because the triangles are well formed. The failure comes
    // only at Bake, which returns null when no walkable surface results.
    ASSERT_TRUE(down.AddTriangles({{-10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, {10, 0, -10}}, {0, 1, 2, 0, 3, 1}));
    EXPECT_EQ(down.Bake(""), nullptr);
}

// This test has no fixture, so it makes its own log capture and switches the echo off and on
// itself.
TEST(NavMeshSettingsTest, ContentFileIsReadAndBadValuesAreNamed) {
    LogCapture log;
    LogRouter::SetEchoToStderr(false);
    const NavMeshBuildSettings fromContent = NavMeshBuildSettings::LoadFromContent();
    EXPECT_TRUE(log.Diagnostics().empty());
    EXPECT_EQ(fromContent.AreaFromName("Walkable"), 1);

    // Each bad value is handled alone and the rest of the file still counts: slope 120 is clamped
    // to 89, a tile size of the wrong type falls back to the default, cost 0.5 is raised to 1, and
    // the area with id 40 is dropped, leaving two.
    const auto s = NavMeshBuildSettings::FromJson(
        R"({"bake": {"agentRadius": 0.3, "agentSlope": 120, "tileSize": "big"},
            "areas": [{"name": "Walkable", "id": 1}, {"name": "Road", "id": 2, "cost": 0.5}, {"name": "X", "id": 40}]})",
        "nav.json");
    EXPECT_FLOAT_EQ(s.agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(s.agentSlope, 89.0f);
    EXPECT_EQ(s.tileSize, NavMeshBuildSettings{}.tileSize);
    ASSERT_EQ(s.areas.size(), 2u);
    EXPECT_FLOAT_EQ(s.areas[1].cost, 1.0f);
    EXPECT_TRUE(log.HasDiagnosticContaining("agentSlope"));
    EXPECT_TRUE(log.HasDiagnosticContaining("\"tileSize\""));
    EXPECT_TRUE(log.HasDiagnosticContaining("areas[2]"));
    EXPECT_TRUE(log.HasDiagnosticContaining("'Road' cost"));
    LogRouter::SetEchoToStderr(true);
}

}  // namespace
