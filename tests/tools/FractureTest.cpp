// FractureTool: the fragment count a seed must give (worked out here independently, by cutting
// the cube as an intersection of half-spaces), closed and outward-wound fragments whose volumes
// add up to the whole, small-fragment removal with its exact log line, repeatable bakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RandomStream.h"
#include "engine/render/MeshFormat.h"
#include "engine/scene/Content.h"
#include "tools/fracture/FractureBaker.h"
#include "tools/fracture/FractureTool.h"
#include "tools/fracture/PropMeshes.h"

namespace {
using engine::Vector3;
using tools::FractureMesh;
using tools::FractureTool;

const char* kSmallLine = "Destroyed a small fracture for optimization";

FractureTool CubeTool(uint32_t seed, int passes, float minSize, float edge = 1.0f) {
    FractureTool tool;
    tool.Object.name = "Cube";
    tool.Object.position = {3, 0, -2};
    tool.Object.materials = {"mat"};
    tool.Object.mesh = tools::PropMeshes::Box("CubeMesh", edge, edge, edge, false);
    tool.Seed = seed;
    tool.Fractures = passes;
    tool.MinFracturedSize = minSize;
    return tool;
}

// ---- an independent model of the cutting passes --------------------------------------------
// A fragment of a convex body cut by planes is the body intersected with half-spaces; its corners
// are the points where three of the bounding planes meet and every constraint holds.
struct HalfSpace {
    Vector3 n;  // keep n.p + d > 0 (strict) or <= 0, as the side test does
    double d;
    bool positive;
};

struct ModelFragment {
    std::vector<HalfSpace> cuts;
    bool hasCorners = false;
    Vector3 mn, mx;  // of the corners
};

bool Inside(const std::vector<HalfSpace>& hs, const double p[3]) {
    for (const HalfSpace& h : hs) {
        double s = h.n.x * p[0] + h.n.y * p[1] + h.n.z * p[2] + h.d;
        if (h.positive ? s < -1e-6 : s > 1e-6) return false;
    }
    return true;
}

void Corners(ModelFragment& f, float half) {
    std::vector<HalfSpace> all = f.cuts;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vector3& a : axes) {
        all.push_back({a, half, true});   // a.p >= -half
        all.push_back({a, -half, false});  // a.p <= half
    }
    f.hasCorners = false;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            for (size_t k = j + 1; k < all.size(); ++k) {
                // Solve the 3x3 system n_i.p = -d_i by Cramer's rule.
                const HalfSpace* h[3] = {&all[i], &all[j], &all[k]};
                double m[3][4];
                for (int r = 0; r < 3; ++r) {
                    m[r][0] = h[r]->n.x;
                    m[r][1] = h[r]->n.y;
                    m[r][2] = h[r]->n.z;
                    m[r][3] = -h[r]->d;
                }
                auto det = [&](int c0, int c1, int c2) {
                    return m[0][c0] * (m[1][c1] * m[2][c2] - m[1][c2] * m[2][c1]) -
                           m[0][c1] * (m[1][c0] * m[2][c2] - m[1][c2] * m[2][c0]) +
                           m[0][c2] * (m[1][c0] * m[2][c1] - m[1][c1] * m[2][c0]);
                };
                double D = det(0, 1, 2);
                if (std::fabs(D) < 1e-9) continue;
                double p[3] = {det(3, 1, 2) / D, det(0, 3, 2) / D, det(0, 1, 3) / D};
                if (!Inside(all, p)) continue;
                Vector3 v(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
                if (!f.hasCorners) {
                    f.mn = f.mx = v;
                    f.hasCorners = true;
                } else {
                    f.mn = Vector3::Min(f.mn, v);
                    f.mx = Vector3::Max(f.mx, v);
                }
            }
}

// How many fragments the rules leave for a cube of edge `edge` centred on its origin.
int ExpectedFragments(uint32_t seed, int passes, float minSize, float edge) {
    float half = edge * 0.5f;
    engine::RandomStream rng(seed);
    ModelFragment first;
    Corners(first, half);
    std::vector<ModelFragment> parts{first};
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<ModelFragment> next;
        for (size_t i = 0; i < parts.size(); ++i) {
            const ModelFragment& f = parts[i];
            // The box the plane's point is drawn from: the first fragment's is the mesh's own;
            // a cut fragment's always holds the origin (and is the zero box when empty).
            Vector3 mn = f.hasCorners ? f.mn : Vector3::zero(), mx = f.hasCorners ? f.mx : Vector3::zero();
            if (pass > 0) {
                mn = Vector3::Min(mn, Vector3::zero());
                mx = Vector3::Max(mx, Vector3::zero());
            }
            mn -= Vector3(0.075f, 0.075f, 0.075f);
            mx += Vector3(0.075f, 0.075f, 0.075f);
            float x = rng.Range(mn.x, mx.x), y = rng.Range(mn.y, mx.y), z = rng.Range(mn.z, mx.z);
            Vector3 n = rng.onUnitSphere();
            double d = -(static_cast<double>(n.x) * x + static_cast<double>(n.y) * y + static_cast<double>(n.z) * z);
            for (bool keepPositive : {true, false}) {
                ModelFragment c = f;
                c.cuts.push_back({n, d, keepPositive});
                Corners(c, half);
                next.push_back(c);
            }
        }
        parts = next;
    }
    int kept = 0;
    for (const ModelFragment& f : parts) {
        Vector3 size = f.hasCorners ? f.mx - f.mn : Vector3::zero();
        if (!(size.x < minSize && size.y < minSize && size.z < minSize)) ++kept;
    }
    return kept;
}

// ---- mesh checks ----------------------------------------------------------------------------

// Closed and consistently wound: every edge is used as often in one direction as in the other
// (once each for a plain edge: two triangles sharing it). Two things of the cutting make this need care: a shared edge's cut point is computed from
// both of its triangles (so corners are welded within tol), and a face split by a diagonal gives
// two collinear cut segments, which the cap's fan spans with zero-area triangles and one longer
// spoke. Zero-area triangles are dropped and edges are split at corners lying on them, so a
// T-junction along a cut line counts like the two short edges it stands for.
::testing::AssertionResult ClosedAndConsistent(const FractureMesh& m, float tol = 1e-4f) {
    std::vector<Vector3> welded;
    std::vector<int> map(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        int found = -1;
        for (size_t k = 0; k < welded.size(); ++k)
            if ((welded[k] - m.vertices[i]).magnitude() < tol) {
                found = static_cast<int>(k);
                break;
            }
        if (found < 0) {
            found = static_cast<int>(welded.size());
            welded.push_back(m.vertices[i]);
        }
        map[i] = found;
    }
    std::map<std::pair<int, int>, int> directed;
    auto addEdge = [&](int u, int v) {
        // Split at every welded corner strictly inside the segment, in order along it.
        Vector3 a = welded[static_cast<size_t>(u)], d = welded[static_cast<size_t>(v)] - a;
        float len2 = d.sqrMagnitude();
        std::vector<std::pair<float, int>> stops;
        for (size_t w = 0; w < welded.size(); ++w) {
            if (static_cast<int>(w) == u || static_cast<int>(w) == v) continue;
            float t = Vector3::Dot(welded[w] - a, d) / len2;
            if (t <= 0.0f || t >= 1.0f) continue;
            if ((a + d * t - welded[w]).magnitude() < tol) stops.push_back({t, static_cast<int>(w)});
        }
        std::sort(stops.begin(), stops.end());
        int from = u;
        for (const auto& stop : stops) {
            ++directed[{from, stop.second}];
            from = stop.second;
        }
        ++directed[{from, v}];
    };
    for (const auto& tris : m.submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            int a = map[static_cast<size_t>(tris[t])], b = map[static_cast<size_t>(tris[t + 1])],
                c = map[static_cast<size_t>(tris[t + 2])];
            Vector3 pa = welded[static_cast<size_t>(a)], pb = welded[static_cast<size_t>(b)], pc = welded[static_cast<size_t>(c)];
            if (Vector3::Cross(pb - pa, pc - pa).magnitude() < tol * tol) continue;  // no area: not a face
            addEdge(a, b);
            addEdge(b, c);
            addEdge(c, a);
        }
    if (directed.empty()) return ::testing::AssertionFailure() << "no triangles";
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != count)
            return ::testing::AssertionFailure()
                   << "edge " << edge.first << "-" << edge.second << " used " << count << " times forward and "
                   << (back == directed.end() ? 0 : back->second) << " backward";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> SmallLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& l : log.Game())
        if (l.find("small fracture") != std::string::npos) out.push_back(l);
    return out;
}

class FractureToolTest : public ::testing::Test {
protected:
    void SetUp() override { engine::LogRouter::SetEchoToStderr(false); }
    void TearDown() override { engine::LogRouter::SetEchoToStderr(true); }
};

// ---- the cube -------------------------------------------------------------------------------

TEST_F(FractureToolTest, CubeGivesTheFragmentCountTheRulesPredict) {
    struct Row {
        uint32_t seed;
        int passes;
        float minSize;
        float edge;
    };
    const Row rows[] = {{1, 2, 0.2f, 1.0f},  {5, 2, 0.2f, 1.0f},  {7, 3, 0.2f, 1.0f},  {42, 3, 0.2f, 1.0f},
                        {9, 4, 0.2f, 1.0f},  {13, 3, 0.45f, 1.0f}, {3, 3, 0.2f, 0.4f},  {21, 2, 0.2f, 0.6f}};
    int removedOverall = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "seed " << r.seed << ", " << r.passes << " passes, min " << r.minSize
                                          << ", edge " << r.edge);
        engine::LogCapture log;
        FractureTool tool = CubeTool(r.seed, r.passes, r.minSize, r.edge);
        tool.DestroyMesh();
        ASSERT_TRUE(tool.NewFracturedObject);
        int expected = ExpectedFragments(r.seed, r.passes, r.minSize, r.edge);
        int kept = static_cast<int>(tool.NewFracturedObject->children().size());
        EXPECT_EQ(kept, expected);
        // Every pass splits every fragment in two; the ones removed each leave one line.
        int removed = (1 << r.passes) - kept;
        EXPECT_EQ(static_cast<int>(SmallLines(log).size()), removed);
        removedOverall += removed;
    }
    EXPECT_GT(removedOverall, 0) << "the table should exercise the removal of small fragments";
}

TEST_F(FractureToolTest, FragmentsAreClosedOutwardAndAddUpToTheCube) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // Nothing is removed (no size is below 0), so the pieces must fill the cube exactly.
        FractureTool tool = CubeTool(seed, 3, 0.0f);
        tool.DestroyMesh();
        const auto& children = tool.NewFracturedObject->children();
        ASSERT_EQ(children.size(), 8u);
        double total = 0;
        for (const auto& child : children) {
            if (child->mesh->vertices.empty()) continue;  // a plane that missed: the empty half
            EXPECT_TRUE(ClosedAndConsistent(*child->mesh));
            double v = tools::FractureBaker::Volume(*child->mesh);
            EXPECT_GT(v, 0.0) << "a fragment wound inside out";
            total += v;
        }
        EXPECT_NEAR(total, 1.0, 1e-3);
    }
}

// Closed surfaces have no net area: the area vectors of their faces cancel. This holds however
// thin the slivers a cut leaves, where edge bookkeeping at a weld tolerance cannot be trusted.
double NetAreaRatio(const FractureMesh& m) {
    Vector3 net;
    double total = 0;
    for (const auto& tris : m.submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const Vector3& a = m.vertices[static_cast<size_t>(tris[t])];
            Vector3 c = Vector3::Cross(m.vertices[static_cast<size_t>(tris[t + 1])] - a, m.vertices[static_cast<size_t>(tris[t + 2])] - a);
            net += c;
            total += c.magnitude();
        }
    return total > 0 ? net.magnitude() / total : 1.0;
}

TEST_F(FractureToolTest, EveryBakedPropBreaksIntoClosedPiecesThatFillIt) {
    for (const std::string& prop : tools::FractureBaker::PropNames()) {
        SCOPED_TRACE(prop);
        FractureTool tool = tools::FractureBaker::MakeTool(prop);
        ASSERT_TRUE(tool.Object.mesh);
        EXPECT_TRUE(ClosedAndConsistent(*tool.Object.mesh)) << "the intact prop";
        double whole = tools::FractureBaker::Volume(*tool.Object.mesh);
        EXPECT_GT(whole, 0.0);
        // As baked: every fragment kept is closed and wound outward.
        tool.DestroyMesh();
        for (const auto& child : tool.NewFracturedObject->children()) {
            EXPECT_LT(NetAreaRatio(*child->mesh), 1e-4) << "a fragment with a hole";
            EXPECT_GT(tools::FractureBaker::Volume(*child->mesh), 0.0) << "a fragment wound inside out";
        }
        // With nothing removed, the pieces fill the prop exactly.
        tool.MinFracturedSize = 0.0f;
        tool.DestroyMesh();
        double total = 0;
        for (const auto& child : tool.NewFracturedObject->children()) total += tools::FractureBaker::Volume(*child->mesh);
        EXPECT_NEAR(total, whole, whole * 1e-3);
    }
}

// ---- the pieces of the algorithm ------------------------------------------------------------

TEST_F(FractureToolTest, APlaneThatMissesGivesAFullCopyAndAnEmptyFragment) {
    FractureTool tool = CubeTool(1, 1, 0.2f);
    FractureTool::PartMesh whole;
    const FractureMesh& m = *tool.Object.mesh;
    whole.Vertices = m.vertices;
    whole.Normals = m.normals;
    whole.UV = m.uv;
    whole.Triangles = m.submeshes;
    engine::Plane far(Vector3(0, 1, 0), Vector3(0, 10, 0));  // everything lies below it
    FractureTool::PartMesh above = tool.GenerateMesh(whole, far, true);
    FractureTool::PartMesh below = tool.GenerateMesh(whole, far, false);
    EXPECT_TRUE(above.Vertices.empty());
    EXPECT_TRUE(above.Triangles.empty());
    EXPECT_EQ(above.Bounds.size(), Vector3::zero());
    EXPECT_EQ(above.Bounds.center, Vector3::zero());
    ASSERT_EQ(below.Triangles.size(), 1u);
    EXPECT_EQ(below.Triangles[0].size(), m.submeshes[0].size());
    EXPECT_EQ(below.Vertices.size(), m.submeshes[0].size());  // a copy: three corners per triangle
}

TEST_F(FractureToolTest, CutFragmentBoundsAlwaysHoldTheOrigin) {
    // A cube far from its origin, cut through its middle: each half's box reaches back to 0.
    FractureMesh m = *tools::PropMeshes::Box("Off", 1, 1, 1, false);
    for (Vector3& v : m.vertices) v += Vector3(5, 0, 0);
    FractureTool tool;
    FractureTool::PartMesh whole;
    whole.Vertices = m.vertices;
    whole.Normals = m.normals;
    whole.UV = m.uv;
    whole.Triangles = m.submeshes;
    FractureTool::PartMesh half = tool.GenerateMesh(whole, engine::Plane(Vector3(0, 1, 0), Vector3(5, 0, 0)), true);
    EXPECT_FLOAT_EQ(half.Bounds.min().x, 0.0f);
    EXPECT_FLOAT_EQ(half.Bounds.max().x, 5.5f);
    EXPECT_NEAR(half.Bounds.max().y, 0.5f, 1e-6f);
}

TEST_F(FractureToolTest, CapTrianglesFaceOutOfTheKeptSide) {
    // Cut a cube level at y = 0.1; the kept upper half's cap must face down (-y), the lower's up.
    FractureTool tool = CubeTool(1, 1, 0.2f);
    FractureTool::PartMesh whole;
    whole.Vertices = tool.Object.mesh->vertices;
    whole.Normals = tool.Object.mesh->normals;
    whole.UV = tool.Object.mesh->uv;
    whole.Triangles = tool.Object.mesh->submeshes;
    engine::Plane plane(Vector3(0.1f, 1, 0.05f), Vector3(0, 0.1f, 0));
    for (bool left : {true, false}) {
        FractureTool::PartMesh part = tool.GenerateMesh(whole, plane, left);
        Vector3 expected = left ? -plane.normal : plane.normal;
        int caps = 0;
        for (size_t i = 0; i < part.Vertices.size(); i += 3) {
            if (!(part.Normals[i] == expected)) continue;
            ++caps;
            Vector3 face = Vector3::Cross(part.Vertices[i + 1] - part.Vertices[i], part.Vertices[i + 2] - part.Vertices[i]);
            if (face.magnitude() > 1e-6f) {
                EXPECT_GT(Vector3::Dot(face, expected), 0.0f) << "cap triangle " << i / 3;
            }
        }
        EXPECT_GE(caps, 2) << (left ? "upper" : "lower");
    }
}

TEST_F(FractureToolTest, SmallFragmentsGoOnlyWhenBelowTheLimitOnAllThreeAxes) {
    struct Row {
        const char* what;
        Vector3 size;  // of the fragment's box, m
        bool removed;
    };
    const Row rows[] = {
        {"small on every axis", {0.1f, 0.1f, 0.1f}, true},
        {"long in x", {0.25f, 0.05f, 0.05f}, false},
        {"long in y", {0.05f, 0.3f, 0.05f}, false},
        {"exactly the limit in z", {0.05f, 0.05f, 0.2f}, false},
        {"just under on all", {0.199f, 0.199f, 0.199f}, true},
        {"empty", {0, 0, 0}, true},
    };
    FractureTool tool;
    tool.Object.name = "Prop";
    tool.NewFracturedObject = std::make_unique<tools::FractureObject>();
    for (const Row& r : rows) {
        auto child = std::make_unique<tools::FractureObject>();
        child->name = r.what;
        child->mesh = r.size == Vector3::zero() ? std::make_shared<FractureMesh>()
                                                 : tools::PropMeshes::Box(r.what, r.size.x, r.size.y, r.size.z, false);
        tool.NewFracturedObject->AddChild(std::move(child));
    }
    engine::LogCapture log;
    tool.DestroySmallFractures();
    std::vector<std::string> left;
    for (const auto& c : tool.NewFracturedObject->children()) left.push_back(c->name);
    int removed = 0;
    for (const Row& r : rows) {
        bool present = std::find(left.begin(), left.end(), r.what) != left.end();
        EXPECT_EQ(present, !r.removed) << r.what;
        removed += r.removed;
    }
    std::vector<std::string> lines = SmallLines(log);
    ASSERT_EQ(static_cast<int>(lines.size()), removed);
    for (const std::string& l : lines) EXPECT_EQ(l, kSmallLine);
}

TEST_F(FractureToolTest, EverythingTooSmallLeavesAnEmptyParentAndOneLineEach) {
    engine::LogCapture log;
    FractureTool tool = CubeTool(3, 2, 100.0f);
    tool.DestroyMesh();
    ASSERT_TRUE(tool.NewFracturedObject);
    EXPECT_TRUE(tool.NewFracturedObject->children().empty());
    EXPECT_EQ(log.Game(), std::vector<std::string>(4, kSmallLine));
}

TEST_F(FractureToolTest, BuildsOnePhysicalObjectPerFragmentUnderANewParent) {
    FractureTool tool = CubeTool(5, 2, 0.0f);
    tool.Object.rotation = engine::Quaternion::Euler(0, 30, 0);
    tool.Object.localScale = {2, 2, 2};
    tool.DestroyMesh();
    ASSERT_TRUE(tool.NewFracturedObject);
    EXPECT_EQ(tool.NewFracturedObject->name, "Cube Fractured");
    EXPECT_EQ(tool.NewFracturedObject->position, tool.Object.position);
    ASSERT_EQ(tool.NewFracturedObject->children().size(), 4u);
    for (const auto& c : tool.NewFracturedObject->children()) {
        EXPECT_EQ(c->name, "Cube");
        EXPECT_EQ(c->parent(), tool.NewFracturedObject.get());
        EXPECT_EQ(c->position, tool.Object.position);
        EXPECT_EQ(c->rotation, tool.Object.rotation);
        EXPECT_EQ(c->localScale, tool.Object.localScale);
        ASSERT_TRUE(c->mesh);
        EXPECT_EQ(c->mesh->name, "CubeMesh");
        EXPECT_EQ(c->materials, tool.Object.materials);
        EXPECT_TRUE(c->hasRenderer && c->hasConvexCollider && c->hasRigidbody);
        std::string error;
        EXPECT_TRUE(c->mesh->Validate(error)) << error;
    }
}

TEST_F(FractureToolTest, RunningAgainReplacesTheEarlierOutput) {
    FractureTool tool = CubeTool(8, 2, 0.0f);
    tool.DestroyMesh();
    const tools::FractureObject* first = tool.NewFracturedObject.get();
    std::vector<Vector3> firstVerts = tool.NewFracturedObject->children()[0]->mesh->vertices;
    tool.DestroyMesh();
    EXPECT_NE(tool.NewFracturedObject.get(), first);
    EXPECT_EQ(tool.NewFracturedObject->children().size(), 4u);
    // The stream restarts from the seed, so the second run repeats the first.
    EXPECT_EQ(tool.NewFracturedObject->children()[0]->mesh->vertices, firstVerts);
}

TEST_F(FractureToolTest, WithoutAMeshNothingHappens) {
    engine::LogCapture log;
    FractureTool tool;
    tool.Object.name = "Empty";
    tool.DestroyMesh();
    EXPECT_FALSE(tool.NewFracturedObject);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FractureToolTest, SameSeedSameFragmentsOtherSeedOthers) {
    auto bake = [](uint32_t seed) {
        FractureTool tool = CubeTool(seed, 3, 0.2f);
        tool.DestroyMesh();
        std::vector<std::vector<Vector3>> out;
        for (const auto& c : tool.NewFracturedObject->children()) out.push_back(c->mesh->vertices);
        return out;
    };
    EXPECT_EQ(bake(77), bake(77));
    EXPECT_NE(bake(77), bake(78));
}

// ---- the baked content ----------------------------------------------------------------------

std::string ReadContent(const std::string& path) {
    std::string error;
    auto file = engine::Content::Resolve(path, &error);
    if (!file) return "missing: " + error;
    auto text = engine::Content::ReadFile(*file, &error);
    return text ? *text : "unreadable: " + error;
}

TEST_F(FractureToolTest, BakedFilesMatchAFreshBakeAndReadAsMeshes) {
    auto index = nlohmann::json::parse(ReadContent("fracture/index.json"), nullptr, false);
    ASSERT_TRUE(index.is_object()) << "fracture/index.json";
    ASSERT_EQ(index["props"].size(), tools::FractureBaker::PropNames().size());
    for (const auto& p : index["props"]) {
        std::string prop = p["prop"];
        SCOPED_TRACE(prop);
        FractureTool tool = tools::FractureBaker::MakeTool(prop);
        tool.DestroyMesh();
        EXPECT_EQ(ReadContent("fracture/" + prop + ".json"), tools::FractureBaker::FragmentsJson(prop, tool));
        ASSERT_EQ(p["fragments"].size(), tool.NewFracturedObject->children().size());
        EXPECT_GE(p["fragments"].size(), 2u) << "a prop that does not really break";
        for (size_t k = 0; k < p["fragments"].size(); ++k) {
            std::string path = p["fragments"][k];
            std::string bytes = ReadContent(path);
            const FractureMesh& made = *tool.NewFracturedObject->children()[k]->mesh;
            EXPECT_EQ(bytes, tools::FractureBaker::BuiltMesh(made, path));
            std::string error;
            auto mesh = engine::MeshFormat::Load(bytes, error);
            ASSERT_TRUE(mesh) << path << ": " << error;
            EXPECT_TRUE(engine::MeshFormat::IsBinary(bytes));
            // What the JSON form of the fragment says, the built file holds.
            auto json = engine::MeshFormat::Parse(tools::FractureBaker::MeshJson(made), error);
            ASSERT_TRUE(json) << error;
            EXPECT_EQ(mesh->vertices, json->vertices);
            EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
            EXPECT_EQ(mesh->uv.size(), mesh->vertices.size());
            EXPECT_EQ(mesh->triangleCount(), json->triangleCount());
            ASSERT_FALSE(mesh->submeshes.empty());
        }
    }
}

}  // namespace
