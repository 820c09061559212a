// Baking a level from its physics colliders.
#include "engine/physics/Physics.h"
#include "navigation/NavTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class NavMeshSurfaceTest : public test::SceneFixture {
protected:
    void TearDown() override {
        SceneFixture::TearDown();
        NavMesh::RemoveAllNavMeshData();
    }
    GameObject* Solid(const std::string& name, const Vector3& at, const Vector3& size, int layer) {
        GameObject* go = Make(name);
        go->transform()->SetPosition(at);
        go->SetLayer(layer);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    }
};

TEST_F(NavMeshSurfaceTest, BakesStaticCollidersOnItsLayersOnly) {
    Solid("Ground", {0, -0.5f, 0}, {60, 1, 60}, 8);             // Terrain: walked on
    Solid("House", {0, 4, 0}, {10, 8, 10}, 9);                  // Walls: blocks, roof not walked
    Solid("Crate", {15, 1, 15}, {4, 2, 4}, 14);                 // Weapon layer: ignored
    GameObject* trigger = Solid("Zone", {-15, 1, -15}, {4, 2, 4}, 9);
    trigger->GetComponent<BoxCollider>()->isTrigger = true;      // triggers do not block
    GameObject* car = Solid("Car", {15, 1, -15}, {4, 2, 4}, 9);
    car->AddComponent<Rigidbody>();                              // moving bodies are not level geometry
    GameObject* rock = Solid("Rock", {-15, 0.5f, 15}, {1, 1, 1}, 9);
    rock->transform()->SetLocalScale({4, 2, 4});                 // scale reaches the collider

    NavMeshSurface* surface = Make("Navigation")->AddComponent<NavMeshSurface>();
    ASSERT_NE(surface->navMeshData(), nullptr);
    EXPECT_EQ(NavMesh::currentData(), surface->navMeshData());

    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({20, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 3.0f, NavMesh::AllAreas));   // inside the house
    EXPECT_FALSE(NavMesh::SamplePosition({0, 8, 0}, hit, 1.0f, NavMesh::AllAreas));   // on its roof
    EXPECT_TRUE(NavMesh::SamplePosition({15, 0, 15}, hit, 0.5f, NavMesh::AllAreas));  // crate's layer not baked
    EXPECT_TRUE(NavMesh::SamplePosition({-15, 0, -15}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({15, 0, -15}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({-15, 0, 15}, hit, 1.5f, NavMesh::AllAreas));  // scaled rock blocks

    // The level's mesh goes with it.
    DestroyImmediate(surface->gameObject());
    EXPECT_EQ(NavMesh::currentData(), nullptr);
}

// A level file bakes as its surface wakes, before the objects after it have joined the physics
// world: a sliding door further down the file is still a moving body and leaves its doorway open,
// whether the body sits on the leaf or on the door that holds it. A plain wall there still blocks.
TEST_F(NavMeshSurfaceTest, MovingBodiesLaterInTheFileLeaveTheirOpeningOpen) {
    const char* kScene = R"({"objects": [
      {"name": "Navigation", "components": [{"type": "NavMeshSurface"}]},
      {"name": "Ground", "layer": 8, "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
      {"name": "Wall0", "layer": 9, "transform": {"position": [0, 2, -13]},
       "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 4, 14]}}]},
      {"name": "Wall1", "layer": 9, "transform": {"position": [0, 2, -2.5]},
       "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 4, 3]}}]},
      {"name": "Wall2", "layer": 9, "transform": {"position": [0, 2, 2.5]},
       "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 4, 3]}}]},
      {"name": "Wall3", "layer": 9, "transform": {"position": [0, 2, 13]},
       "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 4, 14]}}]},
      {"name": "SlidingDoor", "children": [
        {"name": "Leaf", "layer": 9, "transform": {"position": [0, 1.5, -5]},
         "components": [{"type": "BoxCollider", "fields": {"size": [0.1, 3, 2]}},
                        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}]}]},
      {"name": "HeldDoor", "components": [{"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}],
       "children": [{"name": "Leaf", "layer": 9, "transform": {"position": [0, 1.5, 0]},
                     "components": [{"type": "BoxCollider", "fields": {"size": [0.1, 3, 2]}}]}]},
      {"name": "Bricked", "layer": 9, "transform": {"position": [0, 1.5, 5]},
       "components": [{"type": "BoxCollider", "fields": {"size": [0.1, 3, 2]}}]}
    ]})";
    ASSERT_TRUE(Load(kScene)) << SceneManager::lastError();
    ASSERT_NE(NavMesh::currentData(), nullptr);
    // Three doorways 2 m wide in a wall along x = 0 (z -6..-4, -1..1, 4..6), walls between them.
    struct Row {
        float z;
        bool open;
    };
    for (const Row& r : {Row{-5, true}, Row{0, true}, Row{5, false}}) {
        SCOPED_TRACE(r.z);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition({0, 0, r.z}, hit, 0.3f, NavMesh::AllAreas), r.open);
        // Straight through the doorway: the mesh's own ray finds no edge when it is open.
        EXPECT_EQ(NavMesh::Raycast({-3, 0, r.z}, {3, 0, r.z}, hit, NavMesh::AllAreas), !r.open);
    }
}

TEST_F(NavMeshSurfaceTest, NothingToBakeIsReported) {
    Solid("Prop", {0, 0, 0}, {1, 1, 1}, 14);
    Make("Navigation")->AddComponent<NavMeshSurface>();
    EXPECT_TRUE(log.HasDiagnosticContaining("no static collider"));
    EXPECT_EQ(NavMesh::currentData(), nullptr);
}

}  // namespace
