// Physics: one 50 Hz step of N dynamic bodies (boxes and spheres) falling onto a triangle-mesh
// ground among the city's static boxes, with 1,000 downward rays per step; and the same scene on
// bare Bullet, so the cost of our layer (transform sync, write-back, notifications, query
// filtering) reads as a ratio. Both are built and stepped once before timing starts (our layer
// builds its structure lazily on the first step), then run the same timed steps with the same
// shapes, margins and body settings. BM_PhysicsLayerOverBullet steps the two in turn, times only
// the steps and their rays, and reports the ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

// 60 cells of 2 m span -60 to 60 on both axes, which makes 61 x 61 = 3721 vertices and 7200
// triangles.
constexpr int kGridCells = 60;      // ground mesh: 60 x 60 cells
constexpr float kCellSize = 2.0f;   // m
constexpr int kRaysPerStep = 1000;
constexpr float kStep = 0.02f;
// The iteration count is fixed because the cost of a step changes as the bodies fall and settle.
// Each run thus covers the same 200 x 0.02 = 4 s of simulated time.
constexpr int kSteps = 200;
// The city is centred on the bodies' grid.
const Vector3 kCityOffset{-100.f, 0.f, -75.f};

// Stays within 0.3 of zero. A wave is 2 pi / 0.3, about 21 m, so some ten cells describe it.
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
    // Matches the push order above, where j runs fastest with kGridCells + 1 vertices per row:
    // at(1, 0) is 61.
    auto at = [](int i, int j) { return static_cast<uint32_t>(i * (kGridCells + 1) + j); };
    for (int i = 0; i < kGridCells; ++i)
        for (int j = 0; j < kGridCells; ++j) {
            // Faces up in a left-handed world.
            mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            // The other half of the cell, sharing the diagonal from (i, j) to (i + 1, j + 1) and
            // wound the same way.
            mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return mesh;
}

// The solid boxes of the generated city (ground decks, kerbs, buildings, steps, obstacles).
struct CityBox {
    // The size is the full side length, which BulletScene halves for its shapes. The position
    // already includes kCityOffset.
    Vector3 position, size;
    Quaternion rotation;
};

// Parsed once, on the first call, and then shared, so both scenes get identical boxes. A failed
// load is remembered as well: later calls return the same empty list, and the scenes run on the
// ground mesh alone.
const std::vector<CityBox>& CityBoxes() {
    static const std::vector<CityBox> boxes = [] {
        std::vector<CityBox> out;
        auto text = Content::ReadText("city/layout.json");
        // With exceptions off, malformed text gives a discarded value instead of a throw. That
        // value is not an object, so it takes the same way out as missing text.
        nlohmann::json layout = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!layout.is_object() || !layout.contains("boxes")) {
            std::fprintf(stderr, "bench_physics: no city layout in the built content; run from the build folder\n");
            return out;
        }
        for (auto& b : layout["boxes"]) {
            // Trigger boxes are left out, which keeps them out of both scenes alike.
            if (b.value("trigger", false)) continue;
            auto v = [](const nlohmann::json& a) { return Vector3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>()); };
            Vector3 r = v(b["rotation"]);
            out.push_back({v(b["position"]) + kCityOffset, v(b["size"]), Quaternion::Euler(r.x, r.y, r.z)});
        }
        return out;
    }();
    return boxes;
}

// Our layer's margin for a box: never more than a fifth of its thinnest half side.
float BoxMargin(const btVector3& half) { return std::max(1e-4f, std::min(0.04f, 0.2f * half[half.minAxis()])); }

// Lays the bodies on a centred square grid with staggered heights. It depends on nothing but its
// arguments, so both scenes start alike. For 500 bodies the side is 23; index 47 gives i = 1, j =
// 2 and so the point (-15.75, 4.4, -14.25).
Vector3 BodyStart(int index, int count) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    int i = index % side, j = index / side;
    float spacing = 1.5f;
    float x = (i - side * 0.5f) * spacing, z = (j - side * 0.5f) * spacing;
    return {x, 2.0f + static_cast<float>((i + j) % 5) * 0.8f, z};
}

// Spreads the rays over a square from -54 to 54, inside the ground's 60, so there is ground under
// each of them. The pattern shifts with the step but is fully repeatable, which lets both scenes
// cast the same rays. Step 0, ray 1 starts at about x = 12.75, z = -9.26.
Vector3 RayStart(int step, int ray) {
    float half = kGridCells * kCellSize * 0.45f;
    float u = std::fmod(ray * 0.618034f + step * 0.1f, 1.f), v = std::fmod(ray * 0.414214f + step * 0.05f, 1.f);
    return {-half + 2 * half * u, 40.f, -half + 2 * half * v};
}
// From a height of 40 this reaches down to -20, well below the lowest ground at -0.3.
constexpr float kRayLength = 60.f;

// ---- our layer -------------------------------------------------------------------------------

struct LayerScene {
    explicit LayerScene(int count) {
        LogRouter::SetEchoToStderr(false);
        // Clears what an earlier benchmark left behind; the destructor does the same for the next
        // one.
        FrameLoop::ResetForTests();
        PhysicsSettings::ResetToDefaults();
        PhysicsSettings::Load();
        SceneManager::CreateEmptyScene("bench physics");
        GameObject* ground = GameObject::Create("Ground");
        ground->AddComponent<MeshCollider>()->SetSharedMesh(GroundMesh());
        for (const CityBox& b : CityBoxes()) {
            GameObject* go = GameObject::Create("City box");
            go->transform()->SetPositionAndRotation(b.position, b.rotation);
            go->AddComponent<BoxCollider>()->size = b.size;
        }
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create("Body");
            go->transform()->SetPosition(BodyStart(i, count));
            // Odd indices are boxes, even ones spheres. Sizes and order must stay equal to
            // BulletScene's box and sphere members, or the two scenes stop being comparable.
            if (i % 2) go->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
            else go->AddComponent<SphereCollider>()->radius = 0.3f;
            go->AddComponent<Rigidbody>();
        }
        Step();  // builds the world
    }
    ~LayerScene() { FrameLoop::ResetForTests(); }
    // One simulation step, then the rays; returns how many rays hit. The step number picks the ray
    // pattern, so both scenes must have made the same number of steps to cast the same rays.
    int Step() {
        Physics::Simulate(kStep);
        int hits = 0;
        RaycastHit hit;
        for (int r = 0; r < kRaysPerStep; ++r)
            hits += Physics::Raycast(RayStart(step, r), Vector3::down(), hit, kRayLength, LayerMask::Everything()) ? 1 : 0;
        ++step;
        return hits;
    }
    // Includes the untimed step made by the constructor.
    int step = 0;
};

// ---- the same on bare Bullet, with the settings our layer uses ----------------------------------

struct BulletScene {
    explicit BulletScene(int count) : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Spares Bullet from refreshing the bounds of static and sleeping bodies in each step.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;

        mesh = GroundMesh();
        // Copied because the mesh is handed to Bullet with a stride of sizeof(btVector3), which is
        // padded to four floats. The vertex array keeps pointers into vertices and indices, so
        // neither vector may be resized or freed while the ground shape is in use.
        for (const Vector3& v : mesh->positions) vertices.emplace_back(v.x, v.y, v.z);
        indices.assign(mesh->indices.begin(), mesh->indices.end());
        array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                             3 * sizeof(int), static_cast<int>(vertices.size()),
                                                             &vertices[0][0], sizeof(btVector3));
        groundShape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
        AddStatic(groundShape.get(), btTransform::getIdentity());
        for (const CityBox& b : CityBoxes()) {
            btVector3 half(b.size.x * 0.5f, b.size.y * 0.5f, b.size.z * 0.5f);
            auto shape = std::make_unique<btBoxShape>(half);
            shape->setMargin(BoxMargin(half));
            AddStatic(shape.get(), btTransform(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                                               btVector3(b.position.x, b.position.y, b.position.z)));
            // The body holds a raw pointer to the shape. Moving the unique_ptr leaves the shape at
            // its address, so that pointer stays valid.
            shapes.push_back(std::move(shape));
        }

        // The thinnest half side is 0.25, a fifth of it is 0.05, and the cap brings the margin to
        // 0.04.
        box.setMargin(BoxMargin(box.getHalfExtentsWithMargin()));
        // Bullet scales angular velocity by (1 - damping)^dt per step. Solving for a factor of 1 /
        // (1 + 0.05 dt) gives this expression: about 0.0488 here, or a factor of 1 / 1.001 per
        // step.
        const float angularDamping = 1.f - std::pow(1.f + 0.05f * kStep, -1.f / kStep);
        for (int i = 0; i < count; ++i) {
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&box) : &sphere;
            btVector3 inertia;
            shape->calculateLocalInertia(1.f, inertia);
            btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, shape, inertia);
            auto body = std::make_unique<btRigidBody>(ci);
            Vector3 p = BodyStart(i, count);
            // There is no motion state to supply a pose, so it is set directly, and before
            // addRigidBody so that the body enters the broadphase where it stands.
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Bullet multiplies the friction of the two touching bodies, so the square root on
            // both sides gives 0.6 for the pair.
            body->setFriction(std::sqrt(0.6f));
            body->setDamping(0, angularDamping);
            body->setSleepingThresholds(0.05f, 0.05f);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        Step();
    }
    // The world keeps raw pointers and is destroyed after the body vectors, so the bodies have to
    // be taken out before their owners free them.
    ~BulletScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeRigidBody(s.get());
    }
    // A mass of 0 is what makes a Bullet body static. The shape stays owned by the caller and must
    // outlive the body.
    void AddStatic(btCollisionShape* shape, const btTransform& pose) {
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
        ci.m_friction = std::sqrt(0.6f);
        auto body = std::make_unique<btRigidBody>(ci);
        body->setWorldTransform(pose);
        world.addRigidBody(body.get());
        statics.push_back(std::move(body));
    }
    int Step() {
        // With 0 as the maximum of substeps Bullet makes exactly one step of the given length,
        // without its accumulator or interpolation.
        world.stepSimulation(kStep, 0, kStep);
        int hits = 0;
        for (int r = 0; r < kRaysPerStep; ++r) {
            Vector3 from = RayStart(step, r);
            btVector3 a(from.x, from.y, from.z), b(from.x, from.y - kRayLength, from.z);
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            world.rayTest(a, b, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
        ++step;
        return hits;
    }

    // The declaration order matters. The world is built from pointers to the four members above
    // it, and shapes are declared before the bodies that use them, so destruction in reverse order
    // frees bodies first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::shared_ptr<PhysicsMesh> mesh;
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> groundShape;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    btBoxShape box{btVector3(0.25f, 0.25f, 0.25f)};
    btSphereShape sphere{0.3f};
    std::vector<std::unique_ptr<btRigidBody>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int step = 0;
};

void BM_PhysicsLayer(benchmark::State& state) {
    LayerScene scene(static_cast<int>(state.range(0)));
    int hits = 0;
    for (auto _ : state) hits += scene.Step();
    // The constructor's step is counted in scene.step but its hits are not in the sum, hence the -
    // 1: after 200 timed steps the counter stands at 201.
    state.counters["hits/step"] = static_cast<double>(hits) / std::max(1, scene.step - 1);
}
BENCHMARK(BM_PhysicsLayer)->Arg(500)->Arg(2000)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// Same loop and counters as BM_PhysicsLayer, so the two results can be read line against line.
void BM_BareBullet(benchmark::State& state) {
    BulletScene scene(static_cast<int>(state.range(0)));
    int hits = 0;
    for (auto _ : state) hits += scene.Step();
    state.counters["hits/step"] = static_cast<double>(hits) / std::max(1, scene.step - 1);
}
BENCHMARK(BM_BareBullet)->Arg(500)->Arg(2000)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// Both scenes side by side, stepped in turn so machine noise falls on both alike. The reported
// time is our layer's; "ratio" is our layer's time over bare Bullet's for the same steps.
void BM_PhysicsLayerOverBullet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LayerScene ours(count);
    BulletScene bare(count);
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    int oursHits = 0, bareHits = 0;
    for (auto _ : state) {
        // The clock is read between the two steps, so t1 ends one measurement and starts the
        // other.
        auto t0 = Clock::now();
        oursHits += ours.Step();
        auto t1 = Clock::now();
        bareHits += bare.Step();
        auto t2 = Clock::now();
        double a = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += a;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Hands only our layer's share to the framework; Bullet's time goes into the counters
        // alone.
        state.SetIterationTime(a);
    }
    // Taken over the summed times, not as a mean of per-step ratios: 600 ms against 400 ms gives
    // 1.5.
    state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    state.counters["bullet_ms/step"] = bareSeconds * 1e3 / std::max<int64_t>(1, state.iterations());
    // The two simulate the same scene: their rays should find the same things.
    state.counters["hits_ours/bullet"] = bareHits ? static_cast<double>(oursHits) / bareHits : 0;
}
// UseManualTime is needed here, since the framework's own clock would count both steps of an
// iteration.
BENCHMARK(BM_PhysicsLayerOverBullet)->Arg(500)->Arg(2000)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
