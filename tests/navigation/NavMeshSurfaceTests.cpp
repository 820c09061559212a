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

TEST_F(NavMeshSurfaceTest, NothingToBakeIsReported) {
    Solid("Prop", {0, 0, 0}, {1, 1, 1}, 14);
    Make("Navigation")->AddComponent<NavMeshSurface>();
    EXPECT_TRUE(log.HasDiagnosticContaining("no static collider"));
    EXPECT_EQ(NavMesh::currentData(), nullptr);
}

}  // namespace
