// The city level as the game loads it: the scene loads clean, its colliders carry the layout's
// tags and layers, the navmesh joins every block's pavements, the embankment is too steep to
// stand on, the steps and stairs measure their rises, the breakable props' broken templates are
// physical fragments, the view renders in a few hundred draw calls, and the generator repeats.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Content.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/ProjectSettings.h"
#include "support/SceneFixture.h"
#include "tools/city/CityGenerator.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const tools::CityLayout& Layout() {
    static const tools::CityLayout city = tools::CityGenerator::Generate();
    return city;
}

GameObject* FindIn(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (int i = 0; i < root->transform()->childCount(); ++i)
        if (GameObject* g = FindIn(root->transform()->GetChild(i)->gameObject(), name)) return g;
    return nullptr;
}

class CityLevel : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Input::LoadMap();
        loaded = SceneManager::LoadSceneNow("scenes/city.json");
        scene = SceneManager::GetActiveScene();
        // One frame so the physics world holds every collider.
        Step(1);
    }
    GameObject* Find(const std::string& name) const {
        for (Transform* root : scene->roots())
            if (GameObject* g = FindIn(root->gameObject(), name)) return g;
        return nullptr;
    }
    // The first hit straight down from high above (x, z) on the given layers.
    bool Down(float x, float z, RaycastHit& hit, LayerMask mask = Physics::kDefaultRaycastLayers) {
        return Physics::Raycast(Vector3(x, 60.0f, z), Vector3::down(), hit, 100.0f, mask);
    }
    bool loaded = false;
};

TEST_F(CityLevel, LoadsWithoutDiagnosticsAndKeepsTheLayoutsTagsAndLayers) {
    ASSERT_TRUE(loaded) << SceneManager::lastError();
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
    ASSERT_NE(Find("City"), nullptr);
    int checked = 0;
    for (const tools::CityBox& b : Layout().boxes) {
        if (b.kind == "lane_marking" || b.kind == "kerb") continue;
        SCOPED_TRACE(b.name);
        GameObject* g = Find(b.name);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->tag(), b.tag);
        EXPECT_EQ(g->layer(), ProjectSettings::LayerIndex(b.layer));
        auto* box = g->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isTrigger, b.trigger);
        EXPECT_LT((g->transform()->position() - b.position).magnitude(), 1e-3f);
        EXPECT_LT((Vector3::Scale(box->size, g->transform()->lossyScale()) - b.size).magnitude(), 1e-3f);
        ++checked;
    }
    EXPECT_GT(checked, 300);
    // The door leaves slide, so they are bodies driven by their transforms.
    for (const char* leaf : {"LeftDoor", "RightDoor"}) {
        GameObject* g = Find(leaf);
        ASSERT_NE(g, nullptr) << leaf;
        auto* rb = g->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr) << leaf;
        EXPECT_TRUE(rb->isKinematic);
        EXPECT_NE(g->GetComponent<MeshRenderer>(), nullptr);
    }
}

TEST_F(CityLevel, ShopAwningsStopTheCameraAndLetCharactersPass) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(PhysicsSettings::Load());
    const int decoration = LayerMask::NameToLayer("Decoration");
    ASSERT_GE(decoration, 0);
    // Characters and their ragdolls pass through decoration; what the camera rig avoids does not.
    for (const char* passes : {"Player", "Enemy", "Ragdoll"})
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(decoration, LayerMask::NameToLayer(passes))) << passes;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(decoration, LayerMask::NameToLayer("Default")));
    const LayerMask camera = LayerMask::GetMask({"Default", "Terrain", "Walls", "Decoration"});
    const LayerMask ground = LayerMask::GetMask({"Default", "Terrain", "Walls"});
    int shops = 0;
    for (const tools::CityBox& b : Layout().boxes) {
        if (b.kind != "building" || b.floors < 2) continue;
        SCOPED_TRACE(b.name);
        const Vector3 mn = b.position - b.size * 0.5f, mx = b.position + b.size * 0.5f;
        // Each face has one, over the pavement in front of the shop windows.
        for (const char* face : {"S", "N", "W", "E"}) {
            GameObject* a = Find(b.name + "_Awning_" + face);
            ASSERT_NE(a, nullptr) << face;
            EXPECT_EQ(a->layer(), decoration);
            ASSERT_NE(a->GetComponent<BoxCollider>(), nullptr);
        }
        // Straight down in front of the middle of the south face: the camera meets the awning's
        // top; a character's ground ray goes on through it (to the pavement, or a dumpster on it).
        RaycastHit hit;
        const float x = (mn.x + mx.x) * 0.5f, z = mn.z - 0.45f;
        ASSERT_TRUE(Down(x, z, hit, camera));
        EXPECT_NEAR(hit.point.y, mn.y + 2.95f, 0.02f);
        EXPECT_EQ(hit.collider->gameObject()->name(), b.name + "_Awning_S");
        ASSERT_TRUE(Down(x, z, hit, ground));
        EXPECT_LT(hit.point.y, mn.y + 2.0f) << hit.collider->gameObject()->name();
        ++shops;
    }
    EXPECT_GT(shops, 10);
    // Tree crowns hide a character as well as awnings do.
    GameObject* tree = nullptr;
    for (Transform* root : scene->roots())
        if (!tree) tree = FindIn(root->gameObject(), "Crown");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->layer(), decoration);
}

TEST_F(CityLevel, GroundUnderFootIsTaggedForFootsteps) {
    ASSERT_TRUE(loaded);
    // The ground object's tag picks the footstep sound: asphalt streets, grass in the park, metal
    // in the warehouse and on the stunt ramp.
    struct Row {
        const char* box;
        const char* tag;
    };
    for (const Row& r : {Row{"Road", "Asphalt"}, Row{"Pavement_S_1_0", "Asphalt"}, Row{"Lot_1_1", "Grass"},
                         Row{"Warehouse_Floor", "Metal"}, Row{"StuntRunUp", "Loop"}}) {
        SCOPED_TRACE(r.box);
        const tools::CityBox* b = Layout().FindBox(r.box);
        ASSERT_NE(b, nullptr);
        // Off the centre of the box a little, clear of paths, fountains and markings on it.
        float x = b->position.x + b->size.x * 0.3f, z = b->position.z + b->size.z * 0.3f;
        if (std::string(r.box) == "Road") x = b->position.x - b->size.x * 0.5f + 3.0f, z = 25.0f;
        if (std::string(r.box) == "Warehouse_Floor") x = b->position.x + 4.0f, z = b->position.z + 4.0f;
        RaycastHit hit;
        ASSERT_TRUE(Down(x, z, hit, LayerMask(1u << ProjectSettings::LayerIndex("Terrain"))));
        EXPECT_EQ(hit.gameObject->tag(), std::string(r.tag)) << hit.gameObject->name();
    }
}

TEST_F(CityLevel, NavMeshJoinsThePavementsOfEveryBlock) {
    ASSERT_TRUE(loaded);
    const auto& city = Layout();
    // The middle of each block's south and north pavements; every one reachable from the first.
    std::vector<std::pair<std::string, Vector3>> points;
    for (int i = 0; i < city.blocksX; ++i)
        for (int j = 0; j < city.blocksZ; ++j)
            for (const char* side : {"S", "N"}) {
                std::string name = std::string("Pavement_") + side + "_" + std::to_string(i) + "_" + std::to_string(j);
                const tools::CityBox* b = city.FindBox(name);
                ASSERT_NE(b, nullptr) << name;
                points.push_back({name, b->position + Vector3(b->size.x * 0.2f, b->size.y * 0.5f, 0)});
            }
    NavMeshHit onMesh;
    for (auto& [name, p] : points) {
        SCOPED_TRACE(name);
        // Street furniture may stand on the very point; the mesh must be within a step of it.
        ASSERT_TRUE(NavMesh::SamplePosition(p, onMesh, 2.0f, NavMesh::AllAreas));
        EXPECT_LT(std::fabs(onMesh.position.y - p.y), 0.3f);
        p = onMesh.position;
    }
    for (size_t k = 1; k < points.size(); ++k) {
        SCOPED_TRACE(points[0].first + " -> " + points[k].first);
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(points[0].second, points[k].second, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        ASSERT_FALSE(path.corners.empty());
        EXPECT_LT((path.corners.back() - points[k].second).magnitude(), 0.6f);
    }
    // The streets are walkable too (crossing between the kerbs), the water is not.
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(50.0f, 0.0f, 25.0f), onMesh, 0.5f, NavMesh::AllAreas));
    const tools::CityBox* water = city.FindBox("Water");
    ASSERT_NE(water, nullptr);
    EXPECT_FALSE(NavMesh::SamplePosition(water->position + Vector3(0, water->size.y * 0.5f, -20.0f), onMesh, 2.0f,
                                         NavMesh::AllAreas));
}

TEST_F(CityLevel, EmbankmentIsSteeperThanFortyFiveDegrees) {
    ASSERT_TRUE(loaded);
    const tools::CityBox* bank = Layout().FindBox("Embankment");
    ASSERT_NE(bank, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Down(bank->position.x + 10.0f, bank->position.z, hit, LayerMask(1u << ProjectSettings::LayerIndex("Terrain"))));
    EXPECT_EQ(hit.gameObject->name(), "Embankment");
    float angle = Vector3::Angle(hit.normal, Vector3::up());
    EXPECT_GT(angle, 45.0f);
    EXPECT_NEAR(angle, bank->slopeDeg, 0.5f);
}

TEST_F(CityLevel, StepsAndStairsRiseByWhatTheyClaim) {
    ASSERT_TRUE(loaded);
    const LayerMask terrain(1u << ProjectSettings::LayerIndex("Terrain"));
    int measured = 0;
    for (const tools::CityBox& b : Layout().boxes) {
        if (b.kind != "step" || b.rise <= 0) continue;
        SCOPED_TRACE(b.name);
        // On the step, then on the plaza just beside it (west of it is the lot's edge, so east).
        RaycastHit top, beside;
        ASSERT_TRUE(Down(b.position.x, b.position.z, top, terrain));
        ASSERT_TRUE(Down(b.position.x + b.size.x * 0.5f + 0.3f, b.position.z, beside, terrain));
        EXPECT_EQ(top.gameObject->name(), b.name);
        EXPECT_NEAR(top.point.y - beside.point.y, b.rise, 0.005f);
        ++measured;
    }
    EXPECT_EQ(measured, 5);
    // The stage stairs: each tread one riser above the next lower one.
    for (int s = 0; s + 1 < 10; ++s) {
        const tools::CityBox* hi = Layout().FindBox("StageStair_" + std::to_string(s));
        const tools::CityBox* lo = Layout().FindBox("StageStair_" + std::to_string(s + 1));
        ASSERT_TRUE(hi && lo);
        RaycastHit a, b;
        ASSERT_TRUE(Down(hi->position.x, hi->position.z, a, terrain));
        ASSERT_TRUE(Down(lo->position.x, lo->position.z, b, terrain));
        EXPECT_NEAR(a.point.y - b.point.y, hi->rise, 0.005f) << hi->name;
    }
}

TEST_F(CityLevel, BreakablePropsStandWhereTheLayoutPutsThemAndBreakIntoBodies) {
    ASSERT_TRUE(loaded);
    for (const tools::CitySpot* s : Layout().SpotsOfKind("destructible")) {
        GameObject* g = Find(s->name);
        ASSERT_NE(g, nullptr) << s->name;
        EXPECT_LT((g->transform()->position() - s->position).magnitude(), 1e-3f);
        EXPECT_NE(g->GetComponent<MeshRenderer>(), nullptr);
    }
    for (const char* prop : {"crate", "barrel", "glass_panel", "concrete_barrier"}) {
        SCOPED_TRACE(prop);
        std::string error;
        auto broken = Assets::Load<Prefab>(std::string("prefabs/city/destructible_") + prop + "_broken.json", error);
        ASSERT_TRUE(broken && broken->root()) << error;
        Transform* root = broken->root()->transform();
        ASSERT_GE(root->childCount(), 2);
        for (int i = 0; i < root->childCount(); ++i) {
            GameObject* f = root->GetChild(i)->gameObject();
            ASSERT_NE(f->GetComponent<MeshRenderer>(), nullptr);
            EXPECT_NE(f->GetComponent<MeshRenderer>()->sharedMesh(), nullptr);
            auto* mc = f->GetComponent<MeshCollider>();
            ASSERT_NE(mc, nullptr);
            EXPECT_TRUE(mc->convex);
            auto* rb = f->GetComponent<Rigidbody>();
            ASSERT_NE(rb, nullptr);
            EXPECT_GT(rb->mass, 0.0f);
        }
    }
}

TEST_F(CityLevel, BrokenTemplateFragmentsFallAndCollide) {
    ASSERT_TRUE(loaded);
    // Drop a broken crate on the plaza: its fragments must come to rest on the ground, not
    // through it (their mesh colliders got their meshes).
    const tools::CityBox* plaza = Layout().FindBox("Lot_2_1");
    ASSERT_NE(plaza, nullptr);
    std::string error;
    auto broken = Assets::Load<Prefab>("prefabs/city/destructible_crate_broken.json", error);
    ASSERT_TRUE(broken) << error;
    Vector3 at(plaza->position.x, plaza->position.y + plaza->size.y * 0.5f + 0.5f, plaza->position.z - 8.0f);
    GameObject* g = Instantiate(broken->root(), at, Quaternion::identity());
    ASSERT_NE(g, nullptr);
    Step(120);
    float ground = plaza->position.y + plaza->size.y * 0.5f;
    for (int i = 0; i < g->transform()->childCount(); ++i) {
        auto* rb = g->transform()->GetChild(i)->gameObject()->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_GT(rb->position().y, ground - 0.6f) << "fragment " << i << " fell through the plaza";
    }
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
}

TEST_F(CityLevel, StreetViewDrawsInAFewHundredCallsAndFrameCostIsBounded) {
    ASSERT_TRUE(loaded);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    struct View {
        const char* name;
        Vector3 position, euler;
    };
    for (const View& v : {View{"street", {47, 1.7f, 52}, {4, 35, 0}}, View{"above", {100, 88, -42}, {50, 0, 0}}}) {
        cam->transform()->SetPositionAndRotation(v.position, Quaternion::Euler(v.euler.x, v.euler.y, v.euler.z));
        RenderQueue q;
        q.Build(*cam, MeshRenderer::all(), QualitySettings::current(), Light::main(), Decal::all());
        int calls = static_cast<int>(q.opaque.size() + q.transparent.size() + q.decals.size());
        int shadowCalls = static_cast<int>(q.shadowCasters.size());
        std::printf("[ city view %s ] batches %d (shadow %d), triangles %lld (shadow %lld), visible renderers %d of %d, "
                    "instances %d\n",
                    v.name, calls, shadowCalls, static_cast<long long>(q.stats.triangles),
                    static_cast<long long>(q.stats.shadowTriangles), q.stats.visibleRenderers, q.stats.renderers,
                    q.stats.instances);
        EXPECT_GT(q.stats.visibleRenderers, 20) << v.name;
        EXPECT_LT(calls, 300) << v.name;
        EXPECT_LT(shadowCalls, 300) << v.name;
    }
    // Headless frame cost: every system but the GPU.
    auto t0 = std::chrono::steady_clock::now();
    const int frames = 120;
    Step(frames);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
    std::printf("[ city frame ] %.3f ms per headless frame\n", ms);
    EXPECT_LT(ms, 16.0);
}

// ---- the generator ----------------------------------------------------------------------------

std::map<std::string, std::string> ReadTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files[fs::relative(e.path(), root).generic_string()] = ss.str();
    }
    return files;
}

fs::path TempDir(const std::string& leaf) {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    fs::path p = fs::path(base ? base : fs::temp_directory_path().string()) / leaf;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

int RunGenerator(const fs::path& out, const std::string& fracture) {
    std::string cmd = std::string("\"") + BRAWLER_GEN_CITYMESH + "\" --out \"" + out.string() + "\" --fracture \"" + fracture +
                      "\" > \"" + (out / "log.txt").string() + "\" 2>&1";
    return std::system(cmd.c_str());
}

TEST(CityMeshGenerator, SameBytesOnEveryRun) {
    fs::path a = TempDir("citymesh_a"), b = TempDir("citymesh_b");
    ASSERT_EQ(RunGenerator(a, BRAWLER_CITY_CONTENT_DIR), 0);
    ASSERT_EQ(RunGenerator(b, BRAWLER_CITY_CONTENT_DIR), 0);
    fs::remove(a / "log.txt"), fs::remove(b / "log.txt");
    auto fa = ReadTree(a), fb = ReadTree(b);
    ASSERT_GT(fa.size(), 40u);
    ASSERT_EQ(fa.size(), fb.size());
    for (const auto& [path, bytes] : fa) {
        auto it = fb.find(path);
        ASSERT_NE(it, fb.end()) << path;
        EXPECT_TRUE(bytes == it->second) << path << " differs between runs";
    }
    // And the build's own copy is what the generator makes.
    std::ifstream built(std::string(BRAWLER_CITY_CONTENT_DIR) + "/prefabs/city/level.json", std::ios::binary);
    std::stringstream ss;
    ss << built.rdbuf();
    EXPECT_EQ(ss.str(), fa["prefabs/city/level.json"]);
}

TEST(CityMeshGenerator, RefusesToRunWithoutTheFractureData) {
    fs::path out = TempDir("citymesh_nofracture"), empty = TempDir("citymesh_empty");
    EXPECT_NE(RunGenerator(out, empty.string()), 0);
    std::ifstream log(out / "log.txt");
    std::stringstream ss;
    ss << log.rdbuf();
    EXPECT_NE(ss.str().find("fracture/crate.json"), std::string::npos) << ss.str();
}

}  // namespace
