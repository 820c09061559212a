// Physics: one 50 Hz step of N dynamic bodies (boxes and spheres) falling onto a triangle-mesh
// ground, with 1,000 downward rays per step; and the same workload on bare Bullet, so the cost of
// our layer (transform sync, write-back, notifications, query filtering) can be read as a ratio.
// Both run a fixed 200 steps from the same start so they simulate the same thing.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

constexpr int kGridCells = 60;      // ground mesh: 60 x 60 cells
constexpr float kCellSize = 2.0f;   // m
constexpr int kRaysPerStep = 1000;
constexpr float kStep = 0.02f;
constexpr int kSteps = 200;

float GroundHeight(float x, float z) { return 0.3f * std::sin(x * 0.3f) * std::cos(z * 0.3f); }

std::shared_ptr<PhysicsMesh> GroundMesh() {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->name = "bench ground";
    float half = kGridCells * kCellSize * 0.5f;
    for (int i = 0; i <= kGridCells; ++i)
        for (int j = 0; j <= kGridCells; ++j) {
            float x = -half + i * kCellSize, z = -half + j * kCellSize;
            mesh->positions.push_back({x, GroundHeight(x, z), z});
        }
    auto at = [](int i, int j) { return static_cast<uint32_t>(i * (kGridCells + 1) + j); };
    for (int i = 0; i < kGridCells; ++i)
        for (int j = 0; j < kGridCells; ++j) {
            // Faces up in a left-handed world.
            mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return mesh;
}

Vector3 BodyStart(int index, int count) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    int i = index % side, j = index / side;
    float spacing = 1.5f;
    float x = (i - side * 0.5f) * spacing, z = (j - side * 0.5f) * spacing;
    return {x, 2.0f + static_cast<float>((i + j) % 5) * 0.8f, z};
}

Vector3 RayStart(int step, int ray) {
    float half = kGridCells * kCellSize * 0.45f;
    float u = std::fmod(ray * 0.618034f + step * 0.1f, 1.f), v = std::fmod(ray * 0.414214f + step * 0.05f, 1.f);
    return {-half + 2 * half * u, 30.f, -half + 2 * half * v};
}

void BM_PhysicsLayer(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    const int count = static_cast<int>(state.range(0));
    FrameLoop::ResetForTests();
    PhysicsSettings::ResetToDefaults();
    PhysicsSettings::Load();
    SceneManager::CreateEmptyScene("bench physics");
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshCollider>()->SetSharedMesh(GroundMesh());
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Body");
        go->transform()->SetPosition(BodyStart(i, count));
        if (i % 2) go->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        else go->AddComponent<SphereCollider>()->radius = 0.3f;
        go->AddComponent<Rigidbody>();
    }
    int step = 0;
    int hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        Physics::Simulate(kStep);
        for (int r = 0; r < kRaysPerStep; ++r)
            hits += Physics::Raycast(RayStart(step, r), Vector3::down(), hit, 60.f, LayerMask::Everything()) ? 1 : 0;
        ++step;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/step"] = static_cast<double>(hits) / std::max(1, step);
    FrameLoop::ResetForTests();
}
BENCHMARK(BM_PhysicsLayer)->Arg(500)->Arg(2000)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// The same world built directly on Bullet with the settings our layer uses.
void BM_BareBullet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = 10;

    auto mesh = GroundMesh();
    std::vector<btVector3> vertices;
    for (const Vector3& v : mesh->positions) vertices.emplace_back(v.x, v.y, v.z);
    std::vector<int> indices(mesh->indices.begin(), mesh->indices.end());
    btTriangleIndexVertexArray array(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                     static_cast<int>(vertices.size()), &vertices[0][0], sizeof(btVector3));
    btBvhTriangleMeshShape groundShape(&array, true, true);
    btRigidBody groundBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
    groundBody.setFriction(std::sqrt(0.6f));
    world.addRigidBody(&groundBody);

    btBoxShape box(btVector3(0.25f, 0.25f, 0.25f));
    btSphereShape sphere(0.3f);
    const float angularDamping = 1.f - std::pow(1.f + 0.05f * kStep, -1.f / kStep);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < count; ++i) {
        btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&box) : &sphere;
        btVector3 inertia;
        shape->calculateLocalInertia(1.f, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(ci);
        Vector3 p = BodyStart(i, count);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        body->setFriction(std::sqrt(0.6f));
        body->setDamping(0, angularDamping);
        body->setSleepingThresholds(0.05f, 0.05f);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    int step = 0;
    int hits = 0;
    for (auto _ : state) {
        world.stepSimulation(kStep, 0, kStep);
        for (int r = 0; r < kRaysPerStep; ++r) {
            Vector3 from = RayStart(step, r);
            btVector3 a(from.x, from.y, from.z), b(from.x, from.y - 60.f, from.z);
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            world.rayTest(a, b, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
        ++step;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/step"] = static_cast<double>(hits) / std::max(1, step);
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&groundBody);
}
BENCHMARK(BM_BareBullet)->Arg(500)->Arg(2000)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace
