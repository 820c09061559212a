// Meshes: bounds, normals, validation of streams, the content format round trip and loading by
// content path through Assets.
#include <filesystem>
#include <fstream>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

using MeshTest = test::SceneFixture;

// Follows meshes from their arrays to the things that use them. The first tests work on meshes and
// their JSON text in memory, the next ones write content files and reach them through scene data
// and renderers, and the last suite gives triangles to mesh colliders and measures the surface
// with rays cast downwards. Edits to the arrays are followed by RecalculateBounds or MarkModified
// before bounds or colliders are taken from them. Tests that write content add a root and clear
// the asset cache before loading, and undo both at the end.
TEST_F(MeshTest, BoundsFollowTheVertices) {
    auto cube = MeshPrimitives::Cube(2.0f);
    EXPECT_EQ(cube->bounds().center, Vector3::zero());
    EXPECT_EQ(cube->bounds().extents, Vector3(1, 1, 1));
    EXPECT_EQ(cube->triangleCount(), 12u);
    uint64_t before = cube->version();
    // Halves the cube and moves it: the corner (1, 1, 1) goes to (10.5, 0.5, 0.5), which gives the
    // centre and extents expected below.
    for (Vector3& v : cube->vertices) v = v * 0.5f + Vector3(10, 0, 0);
    EXPECT_EQ(cube->bounds().extents, Vector3(1, 1, 1));  // not until recalculated
    cube->RecalculateBounds();
    EXPECT_EQ(cube->bounds().center, Vector3(10, 0, 0));
    EXPECT_EQ(cube->bounds().extents, Vector3(0.5f, 0.5f, 0.5f));
    // The version has to move with the edit, so that a holder of data derived from the mesh can
    // tell it is out of date.
    EXPECT_NE(cube->version(), before);

    // With no vertices there is no minimum or maximum to take, and the bounds must come out as
    // zero.
    Mesh empty;
    empty.RecalculateBounds();
    EXPECT_EQ(empty.bounds().extents, Vector3::zero());
}

TEST_F(MeshTest, PrimitivesFaceOutward) {
    // Clockwise winding seen from outside: the face normal from the winding points away from
    // the centre and agrees with the stored normal.
    for (auto mesh : {MeshPrimitives::Cube(), MeshPrimitives::Sphere(), MeshPrimitives::Plane(), MeshPrimitives::Quad()}) {
        const auto& t = mesh->submeshes[0];
        ASSERT_FALSE(t.empty());
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = mesh->vertices[t[i]], b = mesh->vertices[t[i + 1]], c = mesh->vertices[t[i + 2]];
            Vector3 n = Vector3::Cross(b - a, c - a);
            // Only the sign matters, so the cross product is not normalised. Asking for more than
            // 0 also refuses a triangle without area, whose cross product is zero.
            EXPECT_GT(Vector3::Dot(n, mesh->normals[t[i]]), 0.0f) << mesh->name << " triangle " << i / 3;
        }
    }
    auto cube = MeshPrimitives::Cube();
    cube->RecalculateNormals();
    // Smooth normals of a cube corner point out of the corner.
    EXPECT_GT(Vector3::Dot(cube->normals[0], cube->vertices[0]), 0.0f);
}

TEST_F(MeshTest, ValidationNamesTheBrokenStream) {
    struct Case {
        // A plain function pointer is enough, because the lambdas capture nothing and get the mesh
        // to damage as their argument.
        void (*breakIt)(Mesh&);
        const char* mentions;
    };
    // Each case breaks one rule. The cube has 12 triangles, so one more index makes 37, which is
    // not a multiple of 3. In the last case one bind pose allows only bone 0, and vertex 3 asks
    // for bone 2.
    const Case cases[] = {
        {[](Mesh& m) { m.normals.pop_back(); }, "normals"},
        {[](Mesh& m) { m.uv.push_back({0, 0}); }, "uvs"},
        {[](Mesh& m) { m.submeshes[0].push_back(0); }, "multiple of 3"},
        {[](Mesh& m) { m.submeshes[0][4] = 99; }, "index 99"},
        {[](Mesh& m) {
             m.boneWeights.resize(m.vertices.size());
             m.boneWeights[3].boneIndex[0] = 2;
             m.bindposes.resize(1);
         },
         "bone 2"},
    };
    for (const Case& c : cases) {
        auto m = MeshPrimitives::Cube();
        std::string error;
        // Proves the fresh cube valid before it is damaged, so the refusal that follows can only
        // come from breakIt.
        EXPECT_TRUE(m->Validate(error));
        c.breakIt(*m);
        EXPECT_FALSE(m->Validate(error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(MeshTest, ContentFormatRoundTripsEveryStream) {
    auto m = MeshPrimitives::Quad();
    m->name = "skinned quad";
    // 0.5, 0.25 and 0.75 have exact binary values, so they can go through text and still be
    // compared for equality.
    m->colors.assign(m->vertices.size(), Color(0.5f, 0.25f, 1, 1));
    m->boneWeights.resize(m->vertices.size());
    // Vertex 1 follows bone 1 by 0.75 and bone 0 by 0.25. The other vertices keep their default
    // weights, so the format has to carry both kinds.
    m->boneWeights[1].boneIndex = {1, 0, 0, 0};
    m->boneWeights[1].weight = {0.75f, 0.25f, 0, 0};
    m->bindposes = {Matrix4x4::identity(), Matrix4x4::Translate({0, -1, 0})};
    // A second submesh over the same vertices, there to show that the index lists stay separate
    // and in order.
    m->submeshes.push_back({0, 2, 1});
    m->RecalculateBounds();
    std::string error;
    auto back = MeshFormat::Parse(MeshFormat::Write(*m), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name, m->name);
    // Stops the test here if the count differs, since the loop indexes both meshes by the
    // original's size.
    ASSERT_EQ(back->vertices.size(), m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        EXPECT_EQ(back->vertices[i], m->vertices[i]);
        EXPECT_EQ(back->normals[i], m->normals[i]);
        EXPECT_EQ(back->uv[i], m->uv[i]);
        EXPECT_EQ(back->colors[i], m->colors[i]);
        EXPECT_EQ(back->boneWeights[i].boneIndex, m->boneWeights[i].boneIndex);
        EXPECT_EQ(back->boneWeights[i].weight, m->boneWeights[i].weight);
    }
    EXPECT_EQ(back->submeshes, m->submeshes);
    ASSERT_EQ(back->bindposes.size(), 2u);
    EXPECT_EQ(back->bindposes[1], m->bindposes[1]);
    EXPECT_EQ(back->bounds(), m->bounds());
    // Being skinned has to survive the trip as well, not just the weights and bind poses compared
    // above.
    EXPECT_TRUE(back->isSkinned());
}

TEST_F(MeshTest, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // With one vertex only index 0 exists, so index 1 is out of range and -1 is no index at all.
    // In the "x" case the submesh is also too short for a triangle, but the message has to name
    // the bad number.
    const Case cases[] = {
        {R"({"format": "obj"})", "format"},
        {R"({"format": "brawler-mesh", "version": 2, "positions": [], "submeshes": [[]]})", "version"},
        {R"({"format": "brawler-mesh", "version": 1, "positions": [0, 0], "submeshes": [[]]})", "multiple of 3"},
        {R"({"format": "brawler-mesh", "version": 1, "positions": [0, 0, 0], "submeshes": [[0, 0, 1]]})", "index 1"},
        {R"({"format": "brawler-mesh", "version": 1, "positions": [0, 0, "x"], "submeshes": [[0]]})", "not a number"},
        {R"({"format": "brawler-mesh", "version": 1, "positions": [0, 0, 0]})", "submeshes"},
        {R"({"format": "brawler-mesh", "version": 1, "positions": [0, 0, 0], "submeshes": [[-1, 0, 0]]})", "not an index"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refused file gives no mesh at all, not a partly filled one.
        EXPECT_EQ(MeshFormat::Parse(c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
    }
}

TEST_F(MeshTest, SceneDataNamesMeshesAndMaterialsByContentPath) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(std::getenv("BRAWLER_TEST_TMP") ? std::getenv("BRAWLER_TEST_TMP") : "/tmp") / "mesh_content";
    fs::create_directories(root / "meshes");
    fs::create_directories(root / "materials");
    auto quad = MeshPrimitives::Quad(2.0f);
    std::ofstream(root / "meshes/quad.json") << MeshFormat::Write(*quad);
    std::ofstream(root / "materials/glass.json")
        << R"({"format": "brawler-material", "color": [0.2, 0.4, 0.6, 0.5], "transparent": true, "texture": "builtin/checker"})";
    // The key is spelled in a way the material format does not know. It must be refused, not
    // skipped, or a misspelt setting would go unnoticed.
    std::ofstream(root / "materials/bad.json") << R"({"colour": [1, 0, 0]})";
    auto oldRoots = Content::Roots();
    // Makes the relative paths in the scene data resolve to the files written above.
    Content::AddRoot(root.string());
    Assets::ClearCache();

    ASSERT_TRUE(Load(R"({"name": "m", "objects": [{"name": "Pane", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "meshes/quad.json", "materials": ["materials/glass.json"]}}]}]})"));
    auto* r = scene->Find("Pane")->GetComponent<MeshRenderer>();
    ASSERT_NE(r->sharedMesh(), nullptr);
    // A quad with sides of 2 reaches 1 from its centre in x and y and has no depth, which shows
    // that the mesh came from the file.
    EXPECT_EQ(r->sharedMesh()->bounds().extents, Vector3(1, 1, 0));
    EXPECT_TRUE(r->materialFor(0)->transparent);
    EXPECT_NE(r->materialFor(0)->mainTexture.get(), nullptr);
    EXPECT_EQ(r->materialFor(3), r->materialFor(0));  // the last material serves later submeshes

    // One bad asset fails the load of the whole scene, and the reason is found in the log.
    EXPECT_FALSE(Load(R"({"name": "m2", "objects": [{"name": "Broken", "components": [
        {"type": "MeshRenderer", "fields": {"materials": ["materials/bad.json"]}}]}]})"));
    EXPECT_TRUE(log.HasDiagnosticContaining("unknown key"));
    EXPECT_FALSE(Load(R"({"name": "m3", "objects": [{"name": "Nope", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "builtin/teapot"}}]}]})"));
    EXPECT_TRUE(log.HasDiagnosticContaining("teapot"));

    // Undone for the tests that follow, which would otherwise still search this root and find its
    // cached assets.
    Content::SetRoots(oldRoots);
    Assets::ClearCache();
}

TEST_F(MeshTest, RendererBoundsFollowTheTransform) {
    GameObject* go = Make("Box");
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(MeshPrimitives::Cube(1.0f));
    go->transform()->SetPosition({5, 0, 0});
    go->transform()->SetLocalScale({2, 1, 1});
    // Scaling makes the half size (1, 0.5, 0.5), and the quarter turn about Y then swaps x and z
    // to give (0.5, 0.5, 1). The turn goes through rounded trigonometry, hence the tolerance
    // below.
    go->transform()->SetEulerAngles({0, 90, 0});
    Bounds b = r->bounds();
    EXPECT_EQ(b.center, Vector3(5, 0, 0));
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-5);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-5);
}

TEST_F(MeshTest, SkinMatricesComeFromBonesAndBindPoses) {
    GameObject* go = Make("Body");
    GameObject* bone0 = Make("Hips", go->transform());
    GameObject* bone1 = Make("Arm", bone0->transform());
    bone1->transform()->SetLocalPosition({0, 1, 0});
    auto mesh = MeshPrimitives::Quad();
    mesh->boneWeights.assign(mesh->vertices.size(), BoneWeight{});
    // Each bind pose undoes the rest position of the bone with the same index: bone 1 rests at y =
    // 1, so its matrix moves by -1. The bones list below has to keep that order.
    mesh->bindposes = {Matrix4x4::identity(), Matrix4x4::Translate({0, -1, 0})};
    auto* r = go->AddComponent<SkinnedMeshRenderer>();
    r->SetMesh(mesh);
    r->bones = {Ref<Transform>(bone0->transform()), Ref<Transform>(bone1->transform())};
    std::vector<Matrix4x4> skin;
    r->ComputeSkinMatrices(skin);
    ASSERT_EQ(skin.size(), 2u);
    EXPECT_TRUE(skin[1].isIdentity());  // at bind pose the skin is still
    bone1->transform()->SetLocalPosition({0, 3, 0});
    r->ComputeSkinMatrices(skin);
    // The bone is now at y = 3 and the bind pose takes off 1, so a point at the origin moves up by
    // 2.
    EXPECT_EQ(skin[1].MultiplyPoint3x4({0, 0, 0}), Vector3(0, 2, 0));
    // Leaves one bone for two bind poses. The missing bone is reported in the log, and the
    // renderer still counts as skinned.
    r->bones.pop_back();
    r->ComputeSkinMatrices(skin);
    EXPECT_TRUE(log.HasDiagnosticContaining("'bones' has no bone 1"));
    EXPECT_TRUE(r->isSkinned());
}

}  // namespace

// Mesh colliders name render mesh files in scene data; the render module gives physics their
// triangles.
using MeshColliderFromContent = test::SceneFixture;

TEST_F(MeshColliderFromContent, SceneDataMeshCollidesWhereItsTrianglesAre) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromJson(R"({"objects": [
      {"name": "Slab", "transform": {"position": [0, 1, 0], "scale": [4, 1, 4]},
       "components": [{"type": "MeshCollider", "fields": {"sharedMesh": "builtin/cube"}}]}]})",
                                                        "mesh_collider.json"))
        << engine::SceneManager::lastError();
    engine::FrameLoop::RunFrame(1.0 / 60.0);
    engine::RaycastHit hit;
    // The slab is 4 wide around x = 0 and ends at 2, so the ray at 1.5 hits it and the one at 2.5
    // passes by.
    ASSERT_TRUE(engine::Physics::Raycast(engine::Vector3(1.5f, 5, 0), engine::Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);  // the top face of a unit cube scaled to 1 m high at y = 1
    EXPECT_FALSE(engine::Physics::Raycast(engine::Vector3(2.5f, 5, 0), engine::Vector3::down()));

    std::string error;
    // A missing file gives null and an error with the path that was asked for.
    EXPECT_EQ(engine::Assets::Load<engine::PhysicsMesh>("meshes/none.json", error), nullptr);
    EXPECT_NE(error.find("meshes/none.json"), std::string::npos) << error;
}

namespace {

// A mesh built in code: a 4 m square floor at height h, two triangles facing up.
std::shared_ptr<engine::Mesh> Floor(float h) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "code floor";
    m->vertices = {{-2, h, -2}, {-2, h, 2}, {2, h, 2}, {2, h, -2}};
    // Both triangles share the diagonal from 0 to 2. For the first, the edges (0, 0, 4) and (4, 0,
    // 4) have the cross product (0, 16, 0), which points up.
    m->submeshes = {{0, 1, 2, 0, 2, 3}};
    // Needs the vertices and the indices in place, since the normals are worked out from the
    // triangles.
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

// Casts down from y = 10, above every floor used here, and returns -100 for a miss, a value no
// floor in these tests has.
float HitHeight(float x, float z) {
    engine::RaycastHit hit;
    return engine::Physics::Raycast(engine::Vector3(x, 10, z), engine::Vector3::down(), hit) ? hit.point.y : -100.f;
}

}  // namespace

TEST_F(MeshColliderFromContent, AnyMeshGivesAColliderItsTrianglesEvenOneBuiltInCode) {
    using namespace engine;
    auto floor = Floor(1.0f);
    GameObject* a = GameObject::Create("Copy");
    auto* colA = a->AddComponent<MeshCollider>();
    ASSERT_TRUE(ColliderMesh::Assign(*colA, *floor));
    FrameLoop::RunFrame(1.0 / 60.0);
    EXPECT_NEAR(HitHeight(1, 1), 1.0f, 1e-3f);
    // The floor ends at x = 2, so this is a miss, and the marker can be compared exactly.
    EXPECT_EQ(HitHeight(3, 0), -100.f);
    // A second collider from the same mesh shares the triangles.
    GameObject* b = GameObject::Create("Second");
    auto* colB = b->AddComponent<MeshCollider>();
    ASSERT_TRUE(ColliderMesh::Assign(*colB, *floor));
    // Compares pointers: the second Assign has to reuse the physics triangles of an unchanged
    // mesh, not build an equal set.
    EXPECT_EQ(colA->sharedMesh(), colB->sharedMesh());
    DestroyImmediate(b);

    // Edited in code: a collider made afterwards gets the new shape.
    for (Vector3& v : floor->vertices) v.y = 2.5f;
    // More than the bounds depend on this call: it also moves the mesh's version, and without that
    // a changed vertex array looks like the mesh already shared.
    floor->RecalculateBounds();
    ASSERT_TRUE(ColliderMesh::Assign(*colA, *floor));
    FrameLoop::RunFrame(1.0 / 60.0);
    EXPECT_NEAR(HitHeight(1, 1), 2.5f, 1e-3f);

    // A mesh that cannot serve is refused by name and the collider keeps its triangles.
    auto broken = Floor(0.0f);
    broken->name = "torn";
    // The floor has four vertices, so 3 is the last valid index and 9 is refused.
    broken->submeshes = {{0, 1, 9}};
    // The indices were edited directly, so the mesh has to be told of the change.
    broken->MarkModified();
    EXPECT_FALSE(ColliderMesh::Assign(*colA, *broken));
    EXPECT_TRUE(log.HasDiagnosticContaining("MeshCollider on 'Copy': mesh 'torn' cannot serve as a collider: index 9"));
    FrameLoop::RunFrame(1.0 / 60.0);
    // Still the height from before the refused mesh, which lay at 0.
    EXPECT_NEAR(HitHeight(1, 1), 2.5f, 1e-3f);
}

TEST_F(MeshColliderFromContent, TheRendererComponentHandsItsMeshToTheColliders) {
    using namespace engine;
    // As the city generator puts it on merged pieces: renderer, collider, then the hand-over.
    GameObject* piece = GameObject::Create("Piece");
    // Kept inactive while it is put together, so the hand-over waits until renderer, mesh and
    // collider are all there. On an active object it runs as soon as the component is added, as
    // the second half shows.
    piece->SetActive(false);
    piece->AddComponent<MeshRenderer>()->SetMesh(Floor(0.75f));
    piece->AddComponent<MeshCollider>();
    piece->AddComponent<MeshColliderFromRenderer>();
    piece->SetActive(true);
    FrameLoop::RunFrame(1.0 / 60.0);
    EXPECT_NEAR(HitHeight(0.5f, -1), 0.75f, 1e-3f);
    // Without a renderer it says so and builds nothing.
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<MeshCollider>();
    // The object is active, so the complaint is in the log straight away, without running a frame.
    bare->AddComponent<MeshColliderFromRenderer>();
    EXPECT_TRUE(log.HasDiagnosticContaining("MeshColliderFromRenderer on 'Bare': no MeshRenderer with a mesh"));
    EXPECT_EQ(bare->GetComponent<MeshCollider>()->sharedMesh(), nullptr);
}
