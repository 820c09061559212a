/*
 * Runs whole physics scenes step by step and checks the outcome by position, velocity or line
 * count. MakeRagdoll builds jointed bones that start out kinematic. One test animates them, lets
 * them fall and waits for rest, and another drops them among boxes and spheres to compare two runs
 * exactly. The remaining tests cover a joint's break force and the debug lines. Scenes are built
 * first, then stepped, and only then read.
 */
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using RagdollTest = test::PhysicsFixture;

// Hips, spine, head and two legs: capsules tied by character joints, bones as children like a
// skeleton.
struct Ragdoll {
    // Kept in the order of the bone table in MakeRagdoll: 0 hips, 1 spine, 2 head, 3 and 4 legs.
    // The tests pick bones by these indices.
    std::vector<Rigidbody*> bones;
    GameObject* hips = nullptr;
};

Ragdoll MakeRagdoll(test::PhysicsFixture&, std::function<GameObject*(const std::string&, Transform*)> make, Vector3 at) {
    Ragdoll r;
    struct Bone {
        const char* name;
        int parent;
        Vector3 local;
        float radius, height;
    };
    // A parent is an index into this same table and must come before its children, because the
    // loop looks it up among the objects already made. The root has -1, and its offset is a world
    // position instead of a local one.
    const Bone bones[] = {{"Hips", -1, at, 0.15f, 0.4f},
                          {"Spine", 0, {0, 0.45f, 0}, 0.15f, 0.5f},
                          {"Head", 1, {0, 0.45f, 0}, 0.12f, 0.24f},
                          {"LeftLeg", 0, {-0.12f, -0.5f, 0}, 0.08f, 0.8f},
                          {"RightLeg", 0, {0.12f, -0.5f, 0}, 0.08f, 0.8f}};
    std::vector<GameObject*> objects;
    for (const Bone& b : bones) {
        GameObject* go = make(b.name, b.parent < 0 ? nullptr : objects[static_cast<size_t>(b.parent)]->transform());
        if (b.parent < 0) go->transform()->SetPosition(b.local);
        else go->transform()->SetLocalPosition(b.local);
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->radius = b.radius;
        cap->height = b.height;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 8;
        rb->isKinematic = true;  // animated until told to fall
        go->SetLayer(LayerMask::NameToLayer("Ragdoll"));
        if (b.parent >= 0) {
            auto* j = go->AddComponent<CharacterJoint>();
            j->connectedBody = objects[static_cast<size_t>(b.parent)]->GetComponent<Rigidbody>();
            // The anchor is on the child bone. A leg hangs from its top end, half of its 0.8
            // height, so 0.4 up; spine and head are held near their lower end. The sign of local.y
            // tells them apart, since the spine has the hips as parent too.
            j->anchor = {0, b.parent == 0 && b.local.y < 0 ? 0.4f : -0.22f, 0};
            j->axis = {0, 1, 0};
            j->swingAxis = {1, 0, 0};
        }
        objects.push_back(go);
        r.bones.push_back(rb);
    }
    r.hips = objects[0];
    return r;
}

TEST_F(RagdollTest, KinematicBonesFollowThenFallAndComeToRestWithoutExploding) {
    Ground();
    Ragdoll r = MakeRagdoll(*this, [this](const std::string& n, Transform* p) { return Make(n, p); }, {0, 1.3f, 0});
    StepPhysics(5);
    // Kinematic: held where the animation puts them.
    EXPECT_NEAR(r.hips->transform()->position().y, 1.3f, 1e-4f);
    r.hips->transform()->SetPosition({0, 1.4f, 0});
    StepPhysics(1);
    // The head follows through two parents: 0.45 from hips to spine and 0.45 from spine to head,
    // so 0.9 above the hips.
    EXPECT_NEAR(r.bones[2]->transform()->position().y, 1.4f + 0.9f, 1e-3f);

    // Ragdoll: the hips leave the hierarchy, every bone goes dynamic with the root's speed.
    r.hips->transform()->SetParent(nullptr);
    for (Rigidbody* rb : r.bones) {
        rb->isKinematic = false;
        rb->angularDrag = 2;
        rb->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    }
    StepPhysics(1);
    for (Rigidbody* rb : r.bones) rb->SetVelocity({2, 0, 0});
    // The peak is taken over all bones and steps, so a brief spike fails the test even if
    // everything is calm at the end.
    float maxSpeed = 0;
    for (int i = 0; i < 250; ++i) {
        StepPhysics(1);
        for (Rigidbody* rb : r.bones) maxSpeed = std::max(maxSpeed, rb->velocity().magnitude());
    }
    EXPECT_LT(maxSpeed, 8.f);  // a fall from 1.4 m, never a blow-up
    for (Rigidbody* rb : r.bones) {
        EXPECT_LT(rb->velocity().magnitude(), 0.1f) << rb->gameObject()->name();
        EXPECT_GT(rb->transform()->position().y, 0.f);
        EXPECT_LT(rb->transform()->position().y, 0.5f);
    }
    // The joints held: the head is still next to the spine.
    float neck = Vector3::Distance(r.bones[2]->transform()->position(), r.bones[1]->transform()->position());
    // 0.45 is the head's local offset from the spine in the bone table.
    EXPECT_NEAR(neck, 0.45f, 0.08f);
    EXPECT_GT(r.hips->transform()->position().x, 0.3f);  // carried on with the speed it had
}

TEST_F(RagdollTest, AFixedJointHoldsTwoBodiesTogetherAndBreaksPastItsForce) {
    GameObject* anchor = Box("Anchor", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1);
    anchor->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* load = Box("Load", {0, 4, 0}, {0.5f, 0.5f, 0.5f}, 10);
    auto* joint = load->AddComponent<FixedJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    StepPhysics(50);
    EXPECT_NEAR(load->transform()->position().y, 4.f, 0.01f);
    EXPECT_FALSE(joint->isBroken());
    // The limit is changed while the joint is disabled, so it is already in place when the joint
    // is enabled again.
    joint->SetEnabled(false);
    joint->breakForce = 50;  // below the load's weight
    joint->SetEnabled(true);
    StepPhysics(50);
    EXPECT_TRUE(joint->isBroken());
    EXPECT_LT(load->transform()->position().y, 3.f);
}

// The same scene built twice and stepped gives identical bodies after every step.
TEST_F(RagdollTest, SteppingTheSameSceneTwiceGivesIdenticalBodies) {
    auto build = [this] {
        scene = SceneManager::CreateEmptyScene("determinism");
        // Reseeding inside build makes both runs draw the same positions and rotations.
        Random::InitState(7);
        Ground();
        for (int i = 0; i < 30; ++i) {
            Vector3 p{Random::Range(-3.f, 3.f), 1.f + i * 0.6f, Random::Range(-3.f, 3.f)};
            GameObject* go = i % 2 ? Box("B" + std::to_string(i), p, {0.5f, 0.5f, 0.5f}, 1) : Sphere("S" + std::to_string(i), p, 0.3f, 2);
            go->transform()->SetRotation(Quaternion::Euler(Random::Range(0.f, 90.f), Random::Range(0.f, 90.f), 0));
        }
        MakeRagdoll(*this, [this](const std::string& n, Transform* p) { return Make(n, p); }, {0, 6, 0});
        // MakeRagdoll leaves its bones kinematic; clearing the flag on the bodies found lets the
        // ragdoll fall with the rest.
        for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) rb->isKinematic = false;
    };
    // Ten floats per body, in the order the search returns them, so the two runs must also list
    // their bodies alike.
    auto snapshot = [] {
        std::vector<float> out;
        for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) {
            Vector3 p = rb->transform()->position();
            Quaternion q = rb->transform()->rotation();
            Vector3 v = rb->velocity();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z});
        }
        return out;
    };
    build();
    std::vector<std::vector<float>> first;
    for (int i = 0; i < 150; ++i) {
        StepPhysics(1);
        first.push_back(snapshot());
    }
    build();
    for (int i = 0; i < 150; ++i) {
        StepPhysics(1);
        // Compared without tolerance, and stopped at the first step that differs, which is where
        // the runs part. A NaN would fail as well, being unequal to itself.
        ASSERT_EQ(snapshot(), first[static_cast<size_t>(i)]) << "step " << i;
    }
}

TEST_F(RagdollTest, DebugLinesOutlineCollidersWhenSwitchedOn) {
    Ground();
    Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    StepPhysics(5);
    EXPECT_TRUE(Physics::DebugLines().empty());  // off by default
    Physics::SetDebugDrawEnabled(true);
    auto lines = Physics::DebugLines();
    Physics::SetDebugDrawEnabled(false);
    EXPECT_GE(lines.size(), 24u);  // two boxes of 12 edges, plus contacts
    // The crate is 1 high and centred at 0.5, so its top is at 1. Both ends must be there, which
    // rules out the upright edges.
    bool nearCrate = false;
    for (const DebugLine& l : lines)
        if (std::fabs(l.from.y - 1.f) < 0.02f && std::fabs(l.to.y - 1.f) < 0.02f) nearCrate = true;  // crate top edges
    EXPECT_TRUE(nearCrate);
}

}  // namespace
