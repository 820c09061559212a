// Wanderers on the mesh, and hostiles knocked down by a driven vehicle.
#include "engine/physics/Collision.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "game/npc/EnemyHitByVehicle.h"
#include "game/npc/RandomlyMove.h"
#include "game/vehicles/Vehicle.h"
#include "game_traffic/TrafficFixture.h"

using namespace engine;

// What a vehicle hit takes from the struck character's brain, under the brain's field names.
class HitTargetBrain : public Component {
public:
    PrefabRef enemyRagDol;  // the ragdoll template
    PrefabRef weapon;       // the dropped gun template
    SceneEvent onEnemyDead;
    int isCitizen = 0;      // 0/1: unarmed by design
    // Raised by the listener that the fixture attaches to onEnemyDead, so it counts how often the
    // event fired on this brain.
    int deaths = 0;
    void Died() { ++deaths; }
};

// Publishes the members under these strings for access by name. A string that differs from the
// name being looked up would leave that member unfound.
BRAWLER_COMPONENT(HitTargetBrain, Component) {
    r.Field("enemyRagDol", &HitTargetBrain::enemyRagDol);
    r.Field("weapon", &HitTargetBrain::weapon);
    r.Field("onEnemyDead", &HitTargetBrain::onEnemyDead);
    r.Field("isCitizen", &HitTargetBrain::isCitizen);
    r.Method("Died", &HitTargetBrain::Died);
}

namespace {

// Supplies hostiles with a stand-alone brain and vehicles that differ in speed and in whether they
// are on. Tests let the two meet by contact or by ray, then count ragdolls and dropped guns by
// name and read the log.
class VehicleHitTest : public test::TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        // Minimal templates built in memory, each a single named object, so that what a hit spawns
        // can be recognised by its name alone.
        ragdoll_ = Prefab::FromJson(R"({"root":{"name":"EnemyRagdoll"}})", "ragdoll.json");
        gun_ = Prefab::FromJson(R"({"root":{"name":"DroppedGun"}})", "gun.json");
        ASSERT_TRUE(ragdoll_ && gun_);
    }
    // A hostile standing at `at`: a static box with its brain.
    HitTargetBrain* Hostile(const std::string& name, const Vector3& at) {
        // The last argument leaves out the rigid body, so the hostile does not move by itself and
        // the vehicle has to come to it.
        GameObject* go = Obstacle(name, "Enemy", at, false);
        auto* brain = go->AddComponent<HitTargetBrain>();
        brain->enemyRagDol.asset = ragdoll_;
        brain->weapon.asset = gun_;
        // The raw pointer is sound here because the event belongs to the brain it captures and
        // goes away with it.
        brain->onEnemyDead.AddListener([brain] { brain->Died(); });
        return brain;
    }
    // A vehicle body rolling toward +x at `speed`, carrying the hit component.
    Vehicle* RollingVehicle(const std::string& name, const Vector3& at, float speed, bool on) {
        GameObject* go = Make(name);
        // The same 0.9 m lift that Obstacle uses, so the vehicle's box and a hostile's box meet at
        // the same height. With gravity off no ground is needed.
        go->transform()->SetPosition(at + Vector3(0, 0.9f, 0));
        auto* v = go->AddComponent<Vehicle>();
        v->IsOn = on;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        go->AddComponent<BoxCollider>()->size = {2.0f, 1.0f, 1.5f};
        go->AddComponent<EnemyHitByVehicle>();
        rb->SetVelocity({speed, 0, 0});
        return v;
    }
    // Matches by prefix, so a copy whose name has something added to it still counts.
    int Count(const std::string& name) {
        int n = 0;
        scene->VisitDepthFirst([&](GameObject* go) {
            if (go->name().rfind(name, 0) == 0) ++n;
        });
        return n;
    }
    std::shared_ptr<Prefab> ragdoll_, gun_;
};

TEST_F(VehicleHitTest, WandererReachesItsSampledPointAndDrawsANewOneAtOnce) {
    Ground(300.0f);
    // A fixed seed makes the wanderer draw the same destinations on each run.
    Random::InitState(7);
    GameObject* go = Make("Citizen");
    go->AddComponent<NavMeshAgent>()->speed = 12.0f;
    auto* wander = go->AddComponent<RandomlyMove>();
    Step(2);
    NavMeshAgent* agent = wander->Agent();
    ASSERT_TRUE(agent && agent->hasPath());
    const Vector3 first = agent->destination();
    // The citizen starts at the origin, so the distance of the first destination from the origin
    // is its distance from the start.
    EXPECT_LE(Flat(first, {0, 0, 0}), RandomlyMove::kWanderRadius + 0.01f);
    // Caps the walk at 1200 steps; the assertion after the loop tells an arrival from running out
    // of steps.
    int frame = 0;
    while (agent->hasPath() && frame++ < 60 * 20) Step();
    ASSERT_FALSE(agent->hasPath()) << "never arrived";
    EXPECT_LT(Flat(go->transform()->position(), first), 1.0f);
    // The next physics step sends it on, again within reach of where it stands.
    Step();
    EXPECT_TRUE(agent->hasPath());
    // A destination more than 0.1 m from the first proves a new draw, not the old path set again.
    EXPECT_GT(Flat(agent->destination(), first), 0.1f);
    EXPECT_LE(Flat(agent->destination(), go->transform()->position()), 2 * RandomlyMove::kWanderRadius);
}

// Two vehicles: the parked one is first in the scene, so a scene-wide search would find it.
TEST_F(VehicleHitTest, DrivenVehicleKnocksItsHostileDownAndAParkedOneDoesNot) {
    // Both cars roll at 3 m/s in lanes 20 m apart, each toward a hostile of its own, so the on
    // switch is the only difference that matters.
    Vehicle* parked = RollingVehicle("ParkedCar", {0, 0, 20}, 3.0f, false);
    Vehicle* driven = RollingVehicle("DrivenCar", {0, 0, 0}, 3.0f, true);
    HitTargetBrain* victim = Hostile("Thug", {3, 0, 0});
    HitTargetBrain* bystander = Hostile("Lookout", {3, 0, 20});
    Ref<GameObject> victimObject(victim->gameObject()), bystanderObject(bystander->gameObject());
    // Each hit component must find the vehicle it sits on; taking the first one in the scene would
    // give the driven car the parked one's state.
    ASSERT_EQ(driven->GetComponent<EnemyHitByVehicle>()->OwnVehicle(), driven);
    ASSERT_EQ(parked->GetComponent<EnemyHitByVehicle>()->OwnVehicle(), parked);

    // Kept outside the brain, because the victim is destroyed by the hit and its own counter
    // cannot be read afterwards.
    int deathsSeen = 0;
    victim->onEnemyDead.AddListener([&] { ++deathsSeen; });
    // The vehicle's front is at x = 1 and the hostile's near face at 2.6. At 3 m/s the gap of 1.6
    // m closes in about 0.53 s, within this one second.
    Step(60);
    EXPECT_FALSE(victimObject) << "the driven car's hostile still stands";
    EXPECT_EQ(deathsSeen, 1);
    EXPECT_EQ(Count("EnemyRagdoll"), 1);
    EXPECT_EQ(Count("DroppedGun"), 1);
    EXPECT_TRUE(bystanderObject) << "a parked car killed";
    EXPECT_EQ(bystander->deaths, 0);
    // The ragdoll goes 3 s after the hit; the gun stays.
    Step(60 * 3);
    // Four seconds have now run and the hit came at about 0.53 s, so the ragdoll's 3 s have
    // passed.
    EXPECT_EQ(Count("EnemyRagdoll"), 0);
    EXPECT_EQ(Count("DroppedGun"), 1);
    EXPECT_TRUE(log.Game().empty()) << "the contact path writes no line";
}

TEST_F(VehicleHitTest, OnlyAnArmedCharacterWithoutAGunToDropIsReported) {
    for (bool citizen : {true, false}) {
        SCOPED_TRACE(citizen ? "citizen" : "hostile");
        // Rebuilds the scene for each round, so the second round's count of one ragdoll does not
        // include the first's.
        SetUp();
        RollingVehicle("DrivenCar", {0, 0, 0}, 3.0f, true);
        HitTargetBrain* victim = Hostile("Walker", {3, 0, 0});
        // Empties the gun template in both rounds; isCitizen alone decides whether that deserves a
        // message.
        victim->weapon = {};
        victim->isCitizen = citizen ? 1 : 0;
        Ref<GameObject> victimObject(victim->gameObject());
        // Drops what the set-up logged, so the message looked for below belongs to the hit.
        log.Clear();
        Step(60);
        EXPECT_FALSE(victimObject);
        EXPECT_EQ(Count("EnemyRagdoll"), 1);
        // The warning is expected exactly when the character is not a citizen. In both rounds the
        // character still falls and leaves a ragdoll.
        EXPECT_EQ(log.HasDiagnosticContaining("weapon is not set"), !citizen);
        TearDown();
    }
}

TEST_F(VehicleHitTest, ForwardRayKillsQuietlyOnlyWhileTheVehicleIsOn) {
    Vehicle* car = RollingVehicle("Car", {0, 0, 0}, 0.0f, false);
    // The ray sits on a part of the vehicle: the vehicle is its nearest parent.
    GameObject* nose = Make("RayPoint", car->transform());
    auto* hitter = nose->AddComponent<EnemyHitByVehicle>();
    ASSERT_EQ(hitter->OwnVehicle(), car);
    // Just outside the car's own box, which ends at x = 1, so the ray does not begin inside it.
    // The hostile's near face is at 1.8, and the car stands still, so the two never touch and only
    // the ray can kill.
    nose->transform()->SetLocalPosition({1.1f, 0, 0});
    nose->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // forward = +x
    hitter->isUsingRay = 1;
    hitter->rayPoint = nose->transform();
    HitTargetBrain* thug = Hostile("Thug", {2.2f, 0, 0});
    Ref<GameObject> thugObject(thug->gameObject());
    // Ten steps with the ray already on the hostile show that aim alone does nothing while the
    // vehicle is off.
    Step(10);
    EXPECT_TRUE(thugObject) << "killed with the vehicle off";
    car->IsOn = true;
    Step(2);
    EXPECT_FALSE(thugObject);
    // The ray path writes exactly this one line, whereas a kill by contact writes none.
    EXPECT_EQ(log.Game(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(Count("EnemyRagdoll"), 1);
    EXPECT_EQ(Count("DroppedGun"), 1);
}

// The dummy has the tag and a collider but no brain component. The contact must leave it in the
// scene and log a diagnostic that names it, so the object can be found.
TEST_F(VehicleHitTest, HostileWithoutABrainIsLeftStandingWithOneWarning) {
    RollingVehicle("DrivenCar", {0, 0, 0}, 3.0f, true);
    GameObject* dummy = Obstacle("Dummy", "Enemy", {3, 0, 0}, false);
    Ref<GameObject> dummyRef(dummy);
    Step(60);
    EXPECT_TRUE(dummyRef);
    EXPECT_TRUE(log.HasDiagnosticContaining("Dummy"));
}

}  // namespace
