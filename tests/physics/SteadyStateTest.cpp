// A scene that is only animated, or only stands there, costs the world no structural work; a
// real change (a static moved by code, a part moved on its body) still reaches Bullet.
#include <algorithm>
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using SteadyStateTest = test::PhysicsFixture;

// A kinematic ragdoll the way the generated characters carry it: one body per bone, a collider
// on the bone or on a child object of it, joints between neighbours.
struct Rig {
    GameObject* root = nullptr;
    std::vector<Transform*> bones;
};

Rig MakeRig(test::PhysicsFixture& f, Vector3 at, std::function<GameObject*(const std::string&, Transform*)> make) {
    Rig r;
    r.root = make("Citizen", nullptr);
    r.root->transform()->SetPosition(at);
    const Vector3 offsets[] = {{0, 1.0f, 0}, {0, 0.3f, 0}, {0, 0.35f, 0}, {0.2f, 0.25f, 0}};
    Transform* parent = r.root->transform();
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 4; ++i) {
        GameObject* bone = make("Bone" + std::to_string(i), parent);
        bone->transform()->SetLocalPosition(offsets[i]);
        bone->transform()->SetLocalRotation(Quaternion::Euler(3.f * i, 17.f * i, 0));
        bone->SetLayer(LayerMask::NameToLayer("Ragdoll"));
        auto* rb = bone->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        if (i % 2 == 0) {
            auto* box = bone->AddComponent<BoxCollider>();
            box->size = {0.3f, 0.25f, 0.2f};
            box->center = {0, 0.1f, 0};
        } else {
            GameObject* holder = make(bone->name() + " Collider", bone->transform());
            holder->transform()->SetLocalPosition({0, 0.15f, 0.02f});
            holder->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
            holder->SetLayer(LayerMask::NameToLayer("Ragdoll"));
            auto* cap = holder->AddComponent<CapsuleCollider>();
            cap->radius = 0.06f;
            cap->height = 0.3f;
        }
        if (previous) bone->AddComponent<CharacterJoint>()->connectedBody = previous;
        previous = rb;
        parent = bone->transform();
        r.bones.push_back(bone->transform());
    }
    (void)f;
    return r;
}

// What an idle animation does every frame: every bone written, the whole figure swaying.
void Animate(Rig& r, int frame) {
    float t = static_cast<float>(frame) * 0.02f;
    for (size_t i = 0; i < r.bones.size(); ++i)
        r.bones[i]->SetLocalRotation(Quaternion::Euler(3.f * i + 4.f * std::sin(t * 3 + i), 17.f * i, 2.f * std::cos(t * 2)));
    r.root->transform()->SetRotation(Quaternion::Euler(0, 20.f * std::sin(t), 0));
}

TEST_F(SteadyStateTest, AnimatedKinematicRigsFarFromTheOriginAreNotRebuilt) {
    // Far out, where float rounding of world poses is largest; and one near the origin.
    Rig far = MakeRig(*this, {87.3f, 0.15f, 161.9f}, [this](const std::string& n, Transform* p) { return Make(n, p); });
    Rig near = MakeRig(*this, {1.f, 0.15f, -2.f}, [this](const std::string& n, Transform* p) { return Make(n, p); });
    StepPhysics(2);
    PhysicsStats before = Physics::stats();
    ASSERT_GE(before.jointsBuilt, 6u);
    Vector3 tipAtStart = far.bones.back()->Find("Bone3 Collider")->position();
    for (int i = 0; i < 60; ++i) {
        Animate(far, i);
        Animate(near, i);
        StepPhysics(1);
    }
    PhysicsStats after = Physics::stats();
    EXPECT_EQ(after.bodiesRebuilt, before.bodiesRebuilt);
    EXPECT_EQ(after.jointsBuilt, before.jointsBuilt);

    // The bodies still follow the bones: a ray straight down onto the far rig's last bone hits it
    // where the bone is now.
    Transform* tip = far.bones.back()->Find("Bone3 Collider");
    ASSERT_TRUE(tip);
    ASSERT_GT(Vector3::Distance(tip->position(), tipAtStart), 0.05f);  // so a stale body would miss
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(tip->position() + Vector3(0, 2, 0), Vector3::down(), hit, 5, LayerMask::Everything()));
    EXPECT_EQ(hit.collider->gameObject(), tip->gameObject());
    // On the capsule's surface: 0.06 m from its axis segment, wherever the bone has turned it.
    Vector3 axis = tip->TransformDirection(Vector3::up());
    float along = std::clamp(Vector3::Dot(hit.point - tip->position(), axis), -0.09f, 0.09f);
    EXPECT_NEAR(Vector3::Distance(hit.point, tip->position() + axis * along), 0.06f, 5e-3f);  // Bullet's convex ray test is good to a few mm
}

TEST_F(SteadyStateTest, APartMovedOnItsBodyRebuildsThatBodyOnce) {
    Rig r = MakeRig(*this, {40.f, 0.15f, 30.f}, [this](const std::string& n, Transform* p) { return Make(n, p); });
    StepPhysics(2);
    Transform* holder = r.bones[1]->Find("Bone1 Collider");
    ASSERT_TRUE(holder);
    PhysicsStats before = Physics::stats();
    // Moved 0.5 m sideways on its bone: the capsule must be found there, not at the old place.
    holder->SetLocalPosition(holder->localPosition() + Vector3(0.5f, 0, 0));
    StepPhysics(3);
    PhysicsStats after = Physics::stats();
    EXPECT_EQ(after.bodiesRebuilt, before.bodiesRebuilt + 1);
    Vector3 centre = holder->position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(centre + Vector3(0, 0, -2), Vector3::forward(), hit, 4, LayerMask::Everything()));
    EXPECT_EQ(hit.collider->gameObject(), holder->gameObject());
}

TEST_F(SteadyStateTest, LoadedStaticsStayAtRestAndOnlyAStaticMovedByCodeIsRefreshed) {
    // Statics placed before their colliders were built, as the loader does.
    std::vector<GameObject*> statics;
    for (int i = 0; i < 8; ++i) statics.push_back(Box("Wall" + std::to_string(i), {60.f + 3.f * i, 1, 120.f}, {2, 2, 0.5f}));
    GameObject* ball = Sphere("Ball", {60, 5, 118}, 0.3f, 1);
    StepPhysics(3);
    EXPECT_EQ(Physics::stats().movingStatics, 0);

    // A door slid by code: it is refreshed from then on, and queries find it where it went.
    GameObject* door = statics[3];
    door->transform()->SetPosition({69.f, 1, 125.f});
    StepPhysics(1);
    EXPECT_EQ(Physics::stats().movingStatics, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({69.f, 1, 122.f}, Vector3::forward(), hit, 10, LayerMask::Everything()));
    EXPECT_EQ(hit.collider->gameObject(), door);
    EXPECT_NEAR(hit.point.z, 124.75f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({69.f, 1, 118.f}, Vector3::forward(), 3, LayerMask::Everything()));
    (void)ball;
}

}  // namespace

namespace {

// The shipped collision matrix: a trigger volume on the "Trigger" layer riding on a vehicle
// meets bodies, never the ground and buildings it drives past.
TEST_F(SteadyStateTest, ATriggerOnAVehicleMeetsBodiesButNotTheCityStatics) {
    const int trigger = LayerMask::NameToLayer("Trigger");
    ASSERT_GE(trigger, 0);
    GameObject* road = Box("Road", {0, -0.5f, 0}, {40, 1, 40});
    road->SetLayer(LayerMask::NameToLayer("Terrain"));
    GameObject* wall = Box("Building", {0, 1.5f, 3}, {6, 3, 1});
    wall->SetLayer(LayerMask::NameToLayer("Walls"));
    GameObject* kerb = Box("Kerb", {0, 0.05f, -2}, {6, 0.1f, 0.3f});  // the default layer still counts

    GameObject* detection = Make("Vehicle Detection");
    detection->SetLayer(trigger);
    detection->transform()->SetPosition({0, 0.8f, 1});
    detection->AddComponent<Rigidbody>()->isKinematic = true;
    auto* box = detection->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 1.6f, 6};
    auto* heard = detection->AddComponent<test::Listener>();

    GameObject* walker = Box("Walker", {0, 1, 0}, {0.5f, 1.8f, 0.5f}, 70);
    walker->SetLayer(LayerMask::NameToLayer("Player"));
    walker->GetComponent<Rigidbody>()->isKinematic = true;
    StepPhysics(3);
    EXPECT_EQ(heard->Count("TriggerEnter", "Walker"), 1);
    EXPECT_EQ(heard->Count("TriggerEnter", "Road"), 0);
    EXPECT_EQ(heard->Count("TriggerEnter", "Building"), 0);
    EXPECT_EQ(heard->Count("TriggerEnter", "Kerb"), 1);
    (void)kerb;
}

}  // namespace

namespace {

// Pairs nobody hears are not kept; one that starts listening while touching hears an enter,
// then stays, then an exit, as any other.
TEST_F(SteadyStateTest, AListenerAddedWhileTouchingHearsEnterStayAndExit) {
    Ground();
    GameObject* crate = Box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 2);
    StepPhysics(30);  // resting on the ground, nobody listening
    auto* heard = crate->AddComponent<test::Listener>();
    StepPhysics(2);
    EXPECT_EQ(heard->Count("CollisionEnter", "Ground"), 1);
    EXPECT_GE(heard->Count("CollisionStay", "Ground"), 1);
    crate->transform()->SetPosition({0, 5, 0});
    StepPhysics(2);
    EXPECT_EQ(heard->Count("CollisionExit", "Ground"), 1);
}

}  // namespace
