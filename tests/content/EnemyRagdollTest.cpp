// The templates spawned in place of dead hostiles, police and citizens: the body of the living
// character, wired to its own bones, with every bone body dynamic from the first step. Dropped
// above a ground box it falls and comes to rest without exploding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Prefab.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Pairs a ragdoll prefab with the living prefab it is measured against. Both strings are content
// paths handed straight to Assets::Load, and the living one also supplies the name of the test
// case.
struct RagdollCase {
    const char* ragdoll;
    const char* living;  // the character it replaces
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const RagdollCase& c, std::ostream* os) { *os << c.ragdoll; }

const RagdollCase kRagdolls[] = {
    {"characters/gunman_ragdoll.json", "characters/gunman.json"},
    {"characters/police_ragdoll.json", "characters/police.json"},
    {"characters/citizen0_ragdoll.json", "characters/citizen0.json"},
    {"characters/citizen1_ragdoll.json", "characters/citizen1.json"},
    {"characters/citizen2_ragdoll.json", "characters/citizen2.json"},
};

// Climbs the parent chain from t, so root counts as being under itself and a null t gives false.
// It proves that a reference points inside one particular instance, which a plain null check
// cannot.
bool IsUnder(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

class EnemyRagdoll : public test::SceneFixture, public ::testing::WithParamInterface<RagdollCase> {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The settings are static and outlive a test, so defaults are restored first and Load then
        // starts from a known state, whatever ran before.
        PhysicsSettings::ResetToDefaults();
        ASSERT_TRUE(PhysicsSettings::Load());
        GameObject* ground = Make("Ground");
        // The box is 1 high and centred at -0.5, which puts its top face at y = 0, the level the
        // resting heights are judged against.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    }
    void TearDown() override {
        SceneFixture::TearDown();
        // Reset only after the scene is torn down, so the loaded settings stay in force as long as
        // its bodies exist and the next test starts from defaults.
        PhysicsSettings::ResetToDefaults();
    }
};

TEST_P(EnemyRagdoll, IsTheLivingBodyWiredToItsOwnBones) {
    std::string error;
    auto ragdoll = Assets::Load<Prefab>(GetParam().ragdoll, error);
    ASSERT_TRUE(ragdoll) << error;
    auto living = Assets::Load<Prefab>(GetParam().living, error);
    ASSERT_TRUE(living) << error;
    GameObject* corpse = Instantiate(ragdoll->root(), Vector3(0, 0, 0), Quaternion::identity());
    // Both characters stand in one scene, 5 apart. A bone or joint that resolved to the wrong
    // character would still be non-null, and only the IsUnder checks below can tell.
    GameObject* alive = Instantiate(living->root(), Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_NE(corpse, nullptr);
    ASSERT_NE(alive, nullptr);

    // Nothing may pose it: an enabled state machine would hold the bones in the clip.
    for (Animator* a : corpse->GetComponentsInChildren<Animator>()) EXPECT_FALSE(a->enabled());
    EXPECT_NE(corpse->tag(), "Enemy") << "a corpse must not be punched or shot as a live enemy";

    auto* skin = corpse->GetComponentInChildren<SkinnedMeshRenderer>();
    auto* aliveSkin = alive->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(aliveSkin, nullptr);
    // Compares the mesh pointers, so an equal mesh held as a separate object would fail too.
    EXPECT_EQ(skin->mesh.get(), aliveSkin->mesh.get()) << "same body mesh as the living character";
    ASSERT_EQ(skin->bones.size(), aliveSkin->bones.size());
    for (const Ref<Transform>& bone : skin->bones) {
        ASSERT_TRUE(bone) << "a skin bone did not resolve";
        EXPECT_TRUE(IsUnder(bone.get(), corpse->transform())) << bone->gameObject()->name();
    }

    std::vector<Rigidbody*> bodies = corpse->GetComponentsInChildren<Rigidbody>();
    EXPECT_EQ(bodies.size(), alive->GetComponentsInChildren<Rigidbody>().size());
    for (Rigidbody* rb : bodies) EXPECT_FALSE(rb->isKinematic) << rb->gameObject()->name() << " is kinematic";
    std::vector<CharacterJoint*> joints = corpse->GetComponentsInChildren<CharacterJoint>();
    EXPECT_EQ(joints.size(), alive->GetComponentsInChildren<CharacterJoint>().size());
    // Bodies linked as a tree need one joint fewer than there are bodies: 11 bodies take 10
    // joints. One missing joint would leave a limb falling on its own.
    EXPECT_EQ(joints.size() + 1, bodies.size()) << "every body but the hips hangs on a joint";
    for (CharacterJoint* j : joints) {
        ASSERT_TRUE(j->connectedBody) << j->gameObject()->name() << " hangs on nothing";
        EXPECT_TRUE(IsUnder(j->connectedBody->transform(), corpse->transform()))
            << j->gameObject()->name() << " is tied to another character's bone";
    }
    // A prefab can load and still have something logged about it, so the log is searched for the
    // ragdoll's path as well.
    EXPECT_FALSE(log.HasDiagnosticContaining(GetParam().ragdoll));
}

TEST_P(EnemyRagdoll, FallsAndComesToRestWithoutExploding) {
    std::string error;
    auto prefab = Assets::Load<Prefab>(GetParam().ragdoll, error);
    ASSERT_TRUE(prefab) << error;
    // Spawned where the enemy stood, a little above the ground as a struck body would be.
    GameObject* corpse = Instantiate(prefab->root(), Vector3(1, 0.3f, -2), Quaternion::Euler(0, 30, 0));
    ASSERT_NE(corpse, nullptr);
    std::vector<Rigidbody*> bodies = corpse->GetComponentsInChildren<Rigidbody>();
    ASSERT_GE(bodies.size(), 11u);
    Step(1, 0.02);
    // The height is that of the highest body's origin, not the top of the mesh. It also scales the
    // limits below: at 1.5, bodies must end under 0.75 and within 3 of the spawn point.
    float height = 0;
    for (Rigidbody* rb : bodies) height = std::max(height, rb->transform()->position().y);
    ASSERT_GT(height, 1.2f) << "it should start standing";

    // The peak is taken over all bodies after each step, so a joint that kicks for a moment and
    // then settles still fails.
    float worstSpeed = 0;
    for (int i = 0; i < 300; ++i) {  // 6 s
        Step(1, 0.02);
        for (Rigidbody* rb : bodies) worstSpeed = std::max(worstSpeed, rb->velocity().magnitude());
    }
    EXPECT_LT(worstSpeed, 30.f) << "no part may fly off";
    for (Rigidbody* rb : bodies) {
        Vector3 p = rb->transform()->position();
        EXPECT_GT(p.y, -0.05f) << rb->gameObject()->name() << " sank into the ground";
        EXPECT_LT(p.y, height * 0.5f) << rb->gameObject()->name() << " is still up: it did not fall";
        // Dropping y leaves the distance along the ground from the spawn point (1, -2), so the
        // fall itself does not count as travel.
        EXPECT_LT((Vector3(p.x, 0, p.z) - Vector3(1, 0, -2)).magnitude(), height * 2.f)
            << rb->gameObject()->name() << " flew away";
        EXPECT_LT(rb->velocity().magnitude(), 0.3f) << rb->gameObject()->name() << " is not at rest";
    }
}

// Test names may hold only letters, digits and underscores, so the folder and extension are cut
// off: characters/gunman.json becomes gunman.json and then gunman. The names must also differ from
// row to row. Without a slash, find gives npos, npos + 1 wraps to 0 and the whole string is kept.
std::string CaseName(const ::testing::TestParamInfo<RagdollCase>& param) {
    std::string n = param.param.living;
    n = n.substr(n.find('/') + 1);
    return n.substr(0, n.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Templates, EnemyRagdoll, ::testing::ValuesIn(kRagdolls), CaseName);

}  // namespace
