// The closest-hit ray walks the broadphase trees itself, cutting the ray back to the nearest hit
// found so far. It must answer exactly what Bullet's own walk answers: the same collider at
// the same point, distance and normal, bit for bit, including which of two colliders at the
// same distance wins, for statics in the resting tree, moving bodies in the dynamic one,
// compounds, capsules, spheres, meshes, triggers and masks.
#include <cstring>
#include <random>
#include <sstream>

#include "PhysicsTestSupport.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWorld.h"

using namespace engine;
using engine::physics_detail::PhysicsWorld;

namespace {

class RayWalkTest : public test::PhysicsFixture {
protected:
    GameObject* Capsule(const std::string& name, Vector3 pos, bool kinematic) {
        GameObject* go = Make(name);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<CapsuleCollider>();
        c->radius = 0.35f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
        if (kinematic) go->AddComponent<Rigidbody>()->isKinematic = true;
        return go;
    }

    void BuildWorld() {
        Ground(80);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> size(0.5f, 5.f), height(0.5f, 10.f), jitter(-1.f, 1.f);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 12; ++j) {
                const Vector3 s(size(rng), height(rng), size(rng));
                Box("B" + std::to_string(i) + "_" + std::to_string(j),
                    {i * 9.f - 70.f + jitter(rng), s.y * 0.5f, j * 11.f - 60.f + jitter(rng)}, s);
            }
        // Two colliders on exactly the same spot: a ray meets both at the same distance, and
        // the one Bullet's walk meets first must stay the answer.
        Box("TwinA", {3, 1, 3}, {2, 2, 2});
        Box("TwinB", {3, 1, 3}, {2, 2, 2});
        Sphere("TwinSphereA", {-3, 1, -3}, 0.8f);
        Sphere("TwinSphereB", {-3, 1, -3}, 0.8f);
        // A trigger and a wall on its own layer, for the filters.
        GameObject* zone = Box("Zone", {0, 1, 10}, {6, 2, 1});
        zone->GetComponent<BoxCollider>()->isTrigger = true;
        GameObject* wall = Box("Wall", {0, 1, -10}, {6, 2, 0.3f});
        wall->SetLayer(LayerMask::NameToLayer("Walls"));
        // A static mesh ramp.
        auto mesh = std::make_shared<PhysicsMesh>();
        mesh->name = "ramp";
        mesh->positions = {{-3, 0, -3}, {3, 0, -3}, {3, 1.5f, 3}, {-3, 1.5f, 3}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        GameObject* ramp = Make("Ramp");
        ramp->transform()->SetPosition({12, 0.2f, -12});
        ramp->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
        // Characters: static posts and kinematic runners (these stay in the dynamic tree while
        // they move), and a kinematic compound with two parts on different layers.
        for (int i = 0; i < 24; ++i) {
            const float a = static_cast<float>(i) / 24.f * 6.2831853f;
            runners_.push_back(Capsule("Runner" + std::to_string(i), {std::cos(a) * 15.f, 0, std::sin(a) * 15.f}, true));
            Capsule("Post" + std::to_string(i), {std::cos(a) * 25.f, 0, std::sin(a) * 25.f}, false);
        }
        GameObject* truck = Make("Truck");
        truck->transform()->SetPosition({-12, 1, 12});
        truck->AddComponent<Rigidbody>()->isKinematic = true;
        Box("Cab", {-12, 1, 13}, {2, 2, 2}, 0, truck->transform());
        Box("Bed", {-12, 1, 10.5f}, {2, 1, 3}, 0, truck->transform())->SetLayer(LayerMask::NameToLayer("Walls"));
        runners_.push_back(truck);
    }

    // Moves the runners a little, so their proxies are in the dynamic tree.
    void MoveRunners(int frame) {
        for (size_t i = 0; i < runners_.size(); ++i) {
            Transform* t = runners_[i]->transform();
            const float a = 0.05f * static_cast<float>(frame) + static_cast<float>(i);
            t->SetPosition(t->position() + Vector3(std::cos(a) * 0.1f, 0, std::sin(a) * 0.1f));
        }
        StepPhysics(1);
    }

    static std::string Describe(bool found, const RaycastHit& h) {
        if (!found) return "miss";
        std::ostringstream out;
        uint32_t bits[7];
        const float v[7] = {h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z, h.distance};
        std::memcpy(bits, v, sizeof bits);
        out << (h.gameObject ? h.gameObject->name() : std::string("?"));
        for (uint32_t b : bits) out << " " << std::hex << b;
        return out.str();
    }

    // Rays from all over the world in all directions, short and long, each asked both ways.
    // Returns how many met something, so a survey of nothing cannot pass.
    int CompareRays(int count, uint32_t seed, LayerMask mask, bool triggers) {
        PhysicsWorld& world = PhysicsWorld::Get();
        PhysicsWorld::QueryFilter filter;
        filter.mask = mask;
        filter.triggers = triggers;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> x(-75.f, 75.f), y(0.1f, 12.f), d(-1.f, 1.f), len(0.5f, 120.f);
        int hits = 0;
        for (int q = 0; q < count; ++q) {
            Vector3 from(x(rng), y(rng), x(rng));
            // Every fourth ray aims at the twins or at a runner, where the ties and capsules are.
            Vector3 to;
            if (q % 4 == 0) {
                static const Vector3 targets[] = {{3, 1, 3}, {-3, 1, -3}, {15, 1.2f, 0}, {-12, 1, 12}, {12, 1, -12}};
                to = targets[(q / 4) % 5] + Vector3(d(rng), d(rng), d(rng)) * 0.5f;
            } else {
                Vector3 dir(d(rng), d(rng) * 0.4f, d(rng));
                if (dir.sqrMagnitude() < 1e-4f) dir = Vector3(1, 0, 0);
                to = from + dir.normalized() * len(rng);
            }
            RaycastHit fast, bullet;
            const bool a = world.RayClosest(physics_detail::ToBt(from), physics_detail::ToBt(to), filter, fast);
            const bool b = world.RayClosestByBullet(physics_detail::ToBt(from), physics_detail::ToBt(to), filter, bullet);
            EXPECT_EQ(Describe(a, fast), Describe(b, bullet)) << "ray " << q << " from (" << from.x << ", " << from.y << ", " << from.z << ")";
            EXPECT_EQ(fast.collider, bullet.collider) << "ray " << q;
            hits += a ? 1 : 0;
        }
        return hits;
    }

    std::vector<GameObject*> runners_;
};

TEST_F(RayWalkTest, TheNearestHitIsBulletsOwnForEveryKindOfColliderAndFilter) {
    BuildWorld();
    StepPhysics(3);  // the statics settle into the resting tree
    for (int frame = 0; frame < 3; ++frame) {
        MoveRunners(frame);
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_GT(CompareRays(1500, 11 + frame, Physics::kDefaultRaycastLayers, true), 600);
        EXPECT_GT(CompareRays(500, 41 + frame, Physics::kDefaultRaycastLayers, false), 200);
        EXPECT_GT(CompareRays(500, 71 + frame, LayerMask::GetMask({"Walls"}), false), 5);
    }
}

}  // namespace
