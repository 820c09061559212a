// Traffic and vehicle hits against the shipped hostile and citizen templates (their brain, body
// and ragdoll as level1 places them), not stand-in boxes.
#include "engine/scene/Prefab.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game/npc/EnemyHitByVehicle.h"
#include "game/npc/RandomlyMove.h"
#include "game/vehicles/Vehicle.h"
#include "game_traffic/TrafficFixture.h"

using namespace engine;

namespace {

// Places shipped character templates in the small traffic scene and lets vehicles meet them. One
// test has a traffic car halt for a citizen and drive on after she is destroyed; the other rolls a
// driven vehicle into a hostile and expects a ragdoll in its place. Characters have their
// wandering switched off first, so that they stay in the vehicle's path.
class TrafficAndBrainsTest : public test::TrafficFixture {
protected:
    // Returns null after recording a failure if the template does not load, so callers assert on
    // the result. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    GameObject* Shipped(const char* path, const Vector3& at, const Quaternion& facing = Quaternion::identity()) {
        PrefabRef ref;
        ref.path = path;
        std::string error;
        ref.asset = Assets::Load<Prefab>(ref.path, error);
        EXPECT_TRUE(ref) << error;
        return ref ? Instantiate(ref, at, facing) : nullptr;
    }
    // Counts objects whose name begins with the prefix, whatever follows it, and skips those
    // already marked for destruction.
    int Named(const std::string& prefix) {
        int n = 0;
        scene->VisitDepthFirst([&](GameObject* go) {
            if (go->name().rfind(prefix, 0) == 0 && !go->markedForDestroy) ++n;
        });
        return n;
    }
};

TEST_F(TrafficAndBrainsTest, ACarStopsForACitizenStandingAheadAndGoesOnWhenSheHasGone) {
    Ground(300.0f);
    Car car = TrafficCar({0, 0, -40}, {{0, 0, 60}, {0, 0, -60}}, 6.0f);
    GameObject* citizen = Shipped("prefabs/enemies/citizen.json", {0, 0, 0}, Quaternion::Euler(0, 90, 0));
    ASSERT_TRUE(citizen);
    ASSERT_TRUE(citizen->CompareTag("Enemy"));
    citizen->GetComponent<RandomlyMove>()->SetEnabled(false);  // she stands in the road
    // Twelve seconds at 6 m/s would cover up to 72 m, from z = -40 well past the citizen at 0, so
    // a car still short of her has stopped. Its volume reaches 6 m ahead and first meets her at
    // about z = -6, inside the window from -8 to -1.
    Step(60 * 12);
    Transform* t = car.traffic->transform();
    const float stoppedAt = t->position().z;
    EXPECT_LT(stoppedAt, -1.0f) << "the car drove into her";
    EXPECT_GT(stoppedAt, -8.0f) << "the car stopped far short of its volume's reach";
    EXPECT_FLOAT_EQ(car.sound->pitch, VehicleDetection::kStoppedPitch);
    Step(30);
    EXPECT_NEAR(t->position().z, stoppedAt, 0.05f) << "the car did not stay stopped";

    DestroyImmediate(citizen);
    Step(60 * 5);
    EXPECT_GT(t->position().z, 5.0f) << "the car did not go on past where she stood";
    EXPECT_FLOAT_EQ(car.sound->pitch, VehicleDetection::kMovingPitch);
}

TEST_F(TrafficAndBrainsTest, TheDrivenCarKnocksAShippedHostileDownIntoItsRagdoll) {
    Ground(300.0f);
    GameObject* hostile = Shipped("prefabs/enemies/hostile.json", {6, 0, 0}, Quaternion::Euler(0, -90, 0));
    ASSERT_TRUE(hostile);
    hostile->GetComponent<RandomlyMove>()->SetEnabled(false);
    Ref<GameObject> alive(hostile);
    Step(2);
    // Starting from zero means the ragdoll counted at the end can only come from the hit.
    ASSERT_EQ(Named("Gunman Ragdoll"), 0);

    GameObject* go = Make("Player Car");
    go->transform()->SetPosition({0, 0.9f, 0});
    go->AddComponent<Vehicle>()->IsOn = true;
    auto* rb = go->AddComponent<Rigidbody>();
    // Without gravity the body keeps its height of 0.9 m and rolls straight on at the set
    // velocity.
    rb->useGravity = false;
    go->AddComponent<BoxCollider>()->size = {2.0f, 1.0f, 1.5f};
    go->AddComponent<EnemyHitByVehicle>();
    rb->SetVelocity({10, 0, 0});
    // The box's front starts at x = 1 and the hostile stands at 6, so 10 m/s closes the gap in
    // about half a second. The loop ends once the hostile is gone, so the ragdoll is counted soon
    // after the fall.
    for (int i = 0; i < 60 && alive; ++i) Step();
    EXPECT_FALSE(alive) << "the hostile stood the hit";
    EXPECT_EQ(Named("Gunman Ragdoll"), 1) << "no ragdoll where the hostile fell";
}

}  // namespace
