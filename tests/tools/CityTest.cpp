// The city layout: repeatable, its steep slope steeper than 45 deg, its steps the heights they
// claim, every block's pavements reachable from every other's over crossings, every spot standing
// on ground, and the tagged pieces the game looks for present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/core/Quaternion.h"
#include "engine/scene/Content.h"
#include "tools/city/CityGenerator.h"

namespace {
using engine::Quaternion;
using engine::Vector3;
using tools::CityBox;
using tools::CityLayout;

// The layout is generated once, on the first call, and then shared by const reference, so pointers
// into its boxes and spots stay good for the whole run and no test can change what another sees.
const CityLayout& City() {
    static const CityLayout city = tools::CityGenerator::Generate();
    return city;
}

Quaternion RotationOf(const CityBox& b) { return Quaternion::Euler(b.rotation.x, b.rotation.y, b.rotation.z); }
// Turns the box's own up axis into world space. A box that is level gives world up, so the angle
// between this normal and up is the tilt of the top face.
Vector3 TopNormal(const CityBox& b) { return RotationOf(b) * Vector3::up(); }

// The four corners of the top face, world space.
std::vector<Vector3> TopCorners(const CityBox& b) {
    // Each corner is half the size away from the box's centre in its own axes, turned first and
    // moved second. Turning after the move would swing the box around the world origin.
    Quaternion q = RotationOf(b);
    std::vector<Vector3> out;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2)
            out.push_back(b.position + q * Vector3(sx * b.size.x * 0.5f, b.size.y * 0.5f, sz * b.size.z * 0.5f));
    return out;
}

// The smallest x/z rectangle, square to the world axes, that holds the top face, with the lowest
// and highest corner heights. For a box turned about y it covers more than the face itself. The
// tests read yLow == yHigh as a level top.
struct Footprint {
    float x0, z0, x1, z1, yLow, yHigh;
};
// Every bound starts from the first corner, not from zero, so a box far from the origin does not
// get a rectangle stretched back to it.
Footprint FootprintOf(const CityBox& b) {
    auto c = TopCorners(b);
    Footprint f{c[0].x, c[0].z, c[0].x, c[0].z, c[0].y, c[0].y};
    for (const Vector3& v : c) {
        f.x0 = std::min(f.x0, v.x);
        f.x1 = std::max(f.x1, v.x);
        f.z0 = std::min(f.z0, v.z);
        f.z1 = std::max(f.z1, v.z);
        f.yLow = std::min(f.yLow, v.y);
        f.yHigh = std::max(f.yHigh, v.y);
    }
    return f;
}
// Rectangles that only share an edge count as touching, and gaps up to `tol` are bridged: with one
// ending at x = 10, a neighbour starting at 10.04 touches and one starting at 10.06 does not.
// Heights are ignored here, so callers compare them separately.
bool Touch(const Footprint& a, const Footprint& b, float tol = 0.05f) {
    return a.x0 <= b.x1 + tol && b.x0 <= a.x1 + tol && a.z0 <= b.z1 + tol && b.z0 <= a.z1 + tol;
}
bool Contains(const Footprint& f, float x, float z) { return x >= f.x0 && x <= f.x1 && z >= f.z0 && z <= f.z1; }

// Calls the generator directly instead of going through City(), because comparing a shared layout
// with itself would prove nothing. The different seed must change the text, which shows that the
// seed takes part in the result.
TEST(CityLayout, SameSeedSameBytesAndTheContentStepWroteThem) {
    std::string a = tools::CityGenerator::Generate().ToJson();
    EXPECT_EQ(a, tools::CityGenerator::Generate().ToJson());
    EXPECT_NE(a, tools::CityGenerator::Generate(tools::CityGenerator::kDefaultSeed + 1).ToJson());
    std::string error;
    auto file = engine::Content::Resolve("city/layout.json", &error);
    ASSERT_TRUE(file) << error;
    // The content file must match a fresh layout byte for byte, so a change to the generator's
    // output needs the file written again. A file that cannot be read becomes an empty string and
    // fails the comparison.
    EXPECT_EQ(engine::Content::ReadFile(*file).value_or(""), a);
}

TEST(CityLayout, TheSteepSlopeIsSteeperThan45DegreesAndReachesTheWater) {
    int slopes = 0;
    for (const CityBox& b : City().boxes) {
        if (b.kind != "slope") continue;
        ++slopes;
        float angle = Vector3::Angle(TopNormal(b), Vector3::up());
        EXPECT_GT(angle, 45.0f) << b.name;
        EXPECT_NEAR(angle, b.slopeDeg, 0.05f) << b.name << ": the recorded angle is not the box's";
        // Its top face runs from the promenade's height down below the water's surface.
        Footprint f = FootprintOf(b);
        const CityBox* water = City().FindBox("Water");
        ASSERT_TRUE(water);
        EXPECT_NEAR(f.yHigh, City().kerbHeight, 1e-3f);
        // The water box's centre plus half its height is its surface, so the slope's lowest corner
        // has to lie under that level.
        EXPECT_LT(f.yLow, water->position.y + water->size.y * 0.5f);
    }
    // With no slope in the layout the loop above would check nothing and still pass.
    EXPECT_GE(slopes, 1);
}

TEST(CityLayout, StepsAndStairsRiseWhatTheySayWithinTheClimbableRange) {
    // Every step's top stands `rise` above a walkable surface it touches (the ground for a
    // single step, the previous stair for a flight), and rises span 0.1 to 0.5 m.
    const auto& boxes = City().boxes;
    std::set<int> singleRises;  // in cm
    int checked = 0;
    for (const CityBox& s : boxes) {
        if (s.kind != "step" && s.kind != "stair") continue;
        SCOPED_TRACE(s.name);
        ++checked;
        EXPECT_GE(s.rise, 0.1f - 1e-4f);
        EXPECT_LE(s.rise, 0.5f + 1e-4f);
        Footprint fs = FootprintOf(s);
        bool found = false;
        for (const CityBox& g : boxes) {
            if (&g == &s || !g.walkable) continue;
            Footprint fg = FootprintOf(g);
            // Only level surfaces qualify, since a tilted top has no single height to measure a
            // rise from.
            if (!Touch(fs, fg) || fg.yLow != fg.yHigh) continue;
            // For example, a step with its top at 0.35 and a rise of 0.2 needs a touching surface
            // at 0.15, to within a millimetre.
            if (std::fabs(fs.yHigh - s.rise - fg.yHigh) < 1e-3f) found = true;
        }
        EXPECT_TRUE(found) << "nothing walkable " << s.rise << " m below its top";
        // Rounds instead of truncating, so a rise held as 0.2999999 is entered as 30 and not 29.
        // The set is compared exactly below: each of the five heights must occur among the single
        // steps, and no other height may.
        if (s.kind == "step") singleRises.insert(static_cast<int>(std::lround(s.rise * 100)));
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(singleRises, (std::set<int>{10, 20, 30, 40, 50}));
    // The plaza's flight ends level with the stage.
    const CityBox* stage = City().FindBox("PlazaStage");
    const CityBox* top = City().FindBox("StageStair_0");
    ASSERT_TRUE(stage && top);
    EXPECT_NEAR(FootprintOf(*top).yHigh, FootprintOf(*stage).yHigh, 1e-3f);
}

TEST(CityLayout, EveryBlockReachesEveryOtherAlongPavementsAndCrossings) {
    const CityLayout& city = City();
    // Nodes: pavements, crossings and dropped kerbs (not the road itself). Two join when their
    // footprints touch and their heights meet (a ramp spans its two ends).
    std::vector<const CityBox*> nodes;
    for (const CityBox& b : city.boxes)
        if (b.walkable && (b.kind == "pavement" || b.kind == "crossing" || b.kind == "kerb_ramp")) nodes.push_back(&b);
    std::vector<Footprint> fp;
    for (const CityBox* b : nodes) fp.push_back(FootprintOf(*b));
    // A union-find forest over the node indices: each node starts as its own root, and nodes with
    // the same root are connected on foot.
    std::vector<int> parent(nodes.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Follows parents up to the root and, on the way back, points each visited node straight at
    // it, which keeps later lookups short.
    std::function<int(int)> find = [&](int i) { return parent[static_cast<size_t>(i)] == i ? i : parent[static_cast<size_t>(i)] = find(parent[static_cast<size_t>(i)]); };
    for (size_t a = 0; a < nodes.size(); ++a)
        for (size_t b = a + 1; b < nodes.size(); ++b) {
            if (!Touch(fp[a], fp[b])) continue;
            // The height ranges must overlap to within 2 cm. With a kerb of 0.15, a crossing at 0
            // does not meet a pavement at 0.15, but a ramp running from 0 to 0.15 meets both and
            // so links them.
            bool heightsMeet = fp[a].yLow <= fp[b].yHigh + 0.02f && fp[b].yLow <= fp[a].yHigh + 0.02f;
            // Joins root to root. Moving only node a would leave the rest of its group behind.
            if (heightsMeet) parent[static_cast<size_t>(find(static_cast<int>(a)))] = find(static_cast<int>(b));
        }
    std::map<std::string, int> blockComponent;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const std::string& n = nodes[k]->name;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (n.rfind("Pavement_", 0) != 0) continue;
        // Roots are read only after all the joins are done, since an earlier root could still have
        // been placed under another.
        blockComponent[n] = find(static_cast<int>(k));
    }
    // Four pavement pieces are expected per block, so 2 by 3 blocks would need 24. The map is
    // keyed by name, so a repeated name also makes the count fall short.
    ASSERT_EQ(blockComponent.size(), static_cast<size_t>(city.blocksX * city.blocksZ * 4));
    int first = blockComponent.begin()->second;
    for (const auto& [name, comp] : blockComponent) EXPECT_EQ(comp, first) << name << " is cut off";
    // The promenade joins too.
    for (size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k]->name == "Promenade") {
            EXPECT_EQ(find(static_cast<int>(k)), first) << "the promenade is cut off";
        }
    }
    // Without the dropped kerbs nothing is joined across a street: the kerb is in the way.
    std::vector<int> p2(nodes.size());
    // A second forest over the same node indices, so the footprints in `fp` can be reused while
    // the first result stays as it was.
    for (size_t i = 0; i < p2.size(); ++i) p2[i] = static_cast<int>(i);
    std::function<int(int)> find2 = [&](int i) { return p2[static_cast<size_t>(i)] == i ? i : p2[static_cast<size_t>(i)] = find2(p2[static_cast<size_t>(i)]); };
    for (size_t a = 0; a < nodes.size(); ++a)
        for (size_t b = a + 1; b < nodes.size(); ++b) {
            if (nodes[a]->kind == "kerb_ramp" || nodes[b]->kind == "kerb_ramp" || !Touch(fp[a], fp[b])) continue;
            if (fp[a].yLow <= fp[b].yHigh + 0.02f && fp[b].yLow <= fp[a].yHigh + 0.02f)
                p2[static_cast<size_t>(find2(static_cast<int>(a)))] = find2(static_cast<int>(b));
        }
    // Only the roots of pavements are collected. The ramps were never joined to anything in this
    // pass, so counting them would give extra groups whatever the pavements do.
    std::set<int> comps;
    for (size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k]->kind == "pavement") comps.insert(find2(static_cast<int>(k)));
    EXPECT_GT(comps.size(), 1u) << "blocks join without crossings: the check would prove nothing";
}

TEST(CityLayout, SpotsStandOnGroundAndTheObjectiveChainHasNineOrMore) {
    const CityLayout& city = City();
    std::vector<Footprint> ground;
    for (const CityBox& b : city.boxes)
        if (b.walkable) ground.push_back(FootprintOf(b));
    // Tries every walkable surface, because several can lie over the same x/z at different
    // heights. A spot passes when one of them is level and within 5 cm of the spot's own height.
    auto standsOnGround = [&](const Vector3& p) {
        for (const Footprint& f : ground)
            if (Contains(f, p.x, p.z) && f.yLow == f.yHigh && std::fabs(f.yHigh - p.y) < 0.05f) return true;
        return false;
    };
    const char* kinds[] = {"spawn_player", "spawn_hostile", "spawn_police", "spawn_citizen", "spawn_attacker",
                           "objective",    "pickup_weapon", "ammo_box",     "destructible",  "activity"};
    for (const char* kind : kinds) {
        auto spots = city.SpotsOfKind(kind);
        // A kind with no spots would otherwise slip through the loop below unchecked.
        EXPECT_FALSE(spots.empty()) << kind;
        for (const auto* s : spots) EXPECT_TRUE(standsOnGround(s->position)) << kind << " " << s->name;
    }
    auto objectives = city.SpotsOfKind("objective");
    EXPECT_GE(objectives.size(), 9u);
    std::set<int> orders;
    for (const auto* s : objectives) {
        orders.insert(s->order);
        EXPECT_TRUE(s->prop == "Animation" || s->prop == "SetToAnimation") << s->name;
    }
    // No order is used twice. Together with the lowest being 0 and the highest being one less than
    // the count, this leaves no gaps: nine objectives must be numbered exactly 0 to 8.
    EXPECT_EQ(orders.size(), objectives.size());
    EXPECT_EQ(*orders.begin(), 0);
    EXPECT_EQ(*orders.rbegin(), static_cast<int>(objectives.size()) - 1);
    // Spread through the city, not bunched: consecutive targets at least 10 m apart.
    std::vector<const tools::CitySpot*> chain(objectives.begin(), objectives.end());
    // Sorted by `order`, so the distances below are between targets that follow each other in the
    // chain, whatever order the layout lists them in.
    std::sort(chain.begin(), chain.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (size_t k = 1; k < chain.size(); ++k)
        EXPECT_GT((chain[k]->position - chain[k - 1]->position).magnitude(), 10.0f) << chain[k]->name;
    for (const auto* s : city.SpotsOfKind("destructible"))
        EXPECT_TRUE(s->prop == "crate" || s->prop == "barrel" || s->prop == "glass_panel" || s->prop == "concrete_barrier");
}

TEST(CityLayout, TaggedPiecesTheGameLooksForArePresent) {
    const CityLayout& city = City();
    std::map<std::string, int> tags, surfaces, components;
    for (const CityBox& b : city.boxes) {
        ++tags[b.tag];
        if (!b.surface.empty()) ++surfaces[b.surface];
        if (!b.component.empty()) ++components[b.component];
        EXPECT_GT(b.size.x * b.size.y * b.size.z, 0.0f) << b.name << " has no volume";
    }
    // Looking up a missing key in these maps adds it with a count of 0, so an absent tag, surface
    // or component fails its check here instead of throwing.
    EXPECT_GT(tags["Obstacles"], 20);
    EXPECT_GE(tags["Loop"], 20);
    EXPECT_EQ(tags["DeadZone"], 1);
    for (const char* s : {"Asphalt", "Grass", "Metal"}) EXPECT_GT(surfaces[s], 0) << s;
    EXPECT_EQ(components["IndoorManager"], 1);
    EXPECT_EQ(components["UIMenssengerTrigger"], 1);
    EXPECT_GE(components["OnReachActivity"], 3);
    const CityBox* water = city.FindBox("Water");
    ASSERT_TRUE(water);
    EXPECT_TRUE(water->trigger);
    // The indoor volume covers the warehouse floor, so walking in is noticed.
    const CityBox* indoor = city.FindBox("Warehouse_IndoorArea");
    const CityBox* floor = city.FindBox("Warehouse_Floor");
    ASSERT_TRUE(indoor && floor);
    EXPECT_TRUE(indoor->trigger);
    Footprint fi = FootprintOf(*indoor), ff = FootprintOf(*floor);
    // Both rectangles are square to the axes, so holding two opposite corners of the floor means
    // holding all of it. Heights are not compared.
    EXPECT_TRUE(Contains(fi, ff.x0, ff.z0) && Contains(fi, ff.x1, ff.z1));
    // Two door leaves side by side filling the opening between the wall pieces.
    const CityBox* left = city.FindBox("LeftDoor");
    const CityBox* right = city.FindBox("RightDoor");
    const CityBox* wallS = city.FindBox("Warehouse_WallE_S");
    const CityBox* wallN = city.FindBox("Warehouse_WallE_N");
    ASSERT_TRUE(left && right && wallS && wallN);
    // The opening runs along z, from the high-z edge of the south wall piece to the low-z edge of
    // the north one.
    float opening = FootprintOf(*wallN).z0 - FootprintOf(*wallS).z1;
    EXPECT_NEAR(left->size.z + right->size.z, opening, 1e-3f);
    EXPECT_EQ(city.SpotsOfKind("door").size(), 1u);
    // The loop-the-loop is one unbroken track: each segment's far edge meets the next one's near
    // edge (up to the sideways winding), and it is open: the way out runs clear of the way in.
    std::vector<const CityBox*> loop;
    // Segments are taken in the order the layout lists them, and the joint checks below rely on
    // that being the order along the track.
    for (const CityBox& b : city.boxes)
        if (b.kind == "stunt_loop") loop.push_back(&b);
    ASSERT_GE(loop.size(), 12u);
    // Stops before the last segment, which has no successor; the track is open, so its end is not
    // compared with its beginning.
    for (size_t k = 0; k + 1 < loop.size(); ++k) {
        const CityBox& a = *loop[k];
        const CityBox& b = *loop[k + 1];
        // The middle of the top face's +z edge, in world space. `bStart` is the matching point on
        // the next segment's -z edge.
        Vector3 aEnd = a.position + RotationOf(a) * Vector3(0, a.size.y * 0.5f, a.size.z * 0.5f);
        Vector3 bStart = b.position + RotationOf(b) * Vector3(0, b.size.y * 0.5f, -b.size.z * 0.5f);
        // The sideways part is zeroed so that only the gap in the y-z plane counts. Sideways drift
        // has its own, wider limit of 0.5 per joint on the next line, so the shift from the way in
        // to the way out has to be spread over many segments.
        EXPECT_LT(Vector3(0, aEnd.y - bStart.y, aEnd.z - bStart.z).magnitude(), 0.1f) << a.name;
        EXPECT_LT(std::fabs(aEnd.x - bStart.x), 0.5f) << a.name;
    }
    const CityBox* runUp = city.FindBox("StuntRunUp");
    const CityBox* runOut = city.FindBox("StuntRunOut");
    ASSERT_TRUE(runUp && runOut);
    EXPECT_GT(FootprintOf(*runOut).x0, FootprintOf(*runUp).x1) << "the way out clears the way in";
    EXPECT_NEAR(loop.front()->position.x, runUp->position.x, 0.5f);
    EXPECT_NEAR(loop.back()->position.x, runOut->position.x, 0.5f);
}

TEST(CityLayout, TrafficLoopsRunOnTheRightHandLaneOfTheStreets) {
    const CityLayout& city = City();
    // One block plus one street is the distance between neighbouring street centre lines, which
    // are taken to lie at whole multiples of it.
    float pitch = city.blockSize + city.streetWidth;
    ASSERT_GE(city.routes.size(), 2u);
    for (const auto& r : city.routes) {
        SCOPED_TRACE(r.name);
        ASSERT_GE(r.points.size(), 4u);
        for (size_t k = 0; k < r.points.size(); ++k) {
            // The index wraps round, so the leg from the last point back to the first is checked
            // as well.
            Vector3 a = r.points[k], b = r.points[(k + 1) % r.points.size()];
            Vector3 d = b - a;
            // Legs run along the streets, so one coordinate stays put.
            EXPECT_TRUE(std::fabs(d.x) < 1e-3f || std::fabs(d.z) < 1e-3f) << "leg " << k;
            // Right of the heading in the ground plane: driving towards +z gives +x, and driving
            // towards +x gives -z.
            Vector3 dir = d.normalized(), right(dir.z, 0, -dir.x);
            Vector3 mid = (a + b) * 0.5f;
            // The street centre line nearest the leg, and the lane on its right.
            bool alongZ = std::fabs(d.x) < 1e-3f;
            float coord = alongZ ? mid.x : mid.z;
            // Snaps to the nearest centre line. With a pitch of 50, a leg at 52 gives round(1.04)
            // = 1 and so a centre of 50.
            float centre = std::round(coord / pitch) * pitch;
            // The offset is signed by the direction of travel and comes out positive on the right.
            // With the centre at 50 and a lane offset of 2, a leg towards +z must run at x = 52
            // and one towards -z at x = 48.
            float side = alongZ ? (mid.x - centre) * right.x : (mid.z - centre) * right.z;
            EXPECT_NEAR(side, city.laneOffset, 1e-3f) << "leg " << k << " is not on its right-hand lane";
        }
    }
}

}  // namespace
