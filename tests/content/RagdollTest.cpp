// The generated brawler's ragdoll on the physics layer: switched from following the animation to
// dynamic, it falls and comes to rest on the ground without exploding.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Prefab.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class GeneratedRagdoll : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        PhysicsSettings::ResetToDefaults();
        ASSERT_TRUE(PhysicsSettings::Load());
        GameObject* ground = Make("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    }
    void TearDown() override {
        SceneFixture::TearDown();
        PhysicsSettings::ResetToDefaults();
    }
};

TEST_F(GeneratedRagdoll, FallsAndComesToRestWithoutExploding) {
    for (const char* character : {"characters/brawler0.json", "characters/gunman.json", "characters/giant.json"}) {
        SCOPED_TRACE(character);
        std::string error;
        auto prefab = Assets::Load<Prefab>(character, error);
        ASSERT_TRUE(prefab) << error;
        GameObject* body = Instantiate(prefab->root(), Vector3(0, 0, 0), Quaternion::Euler(0, 30, 0));
        ASSERT_NE(body, nullptr);
        Step(2);  // start, and one animated pose for the kinematic bodies to follow
        // As the ragdoll companion does at death: the animation lets go, every bone body goes dynamic.
        if (auto* anim = body->GetComponent<Animator>()) anim->SetEnabled(false);
        std::vector<Rigidbody*> bodies = body->GetComponentsInChildren<Rigidbody>();
        ASSERT_GE(bodies.size(), 11u);
        float height = 0;
        for (Rigidbody* rb : bodies) {
            height = std::max(height, rb->transform()->position().y);
            rb->isKinematic = false;
        }
        // A little shove so it falls over rather than balancing.
        bodies.front()->AddForce(Vector3(0, 0, 40.f * bodies.front()->mass), ForceMode::Impulse);

        float worstSpeed = 0;
        for (int i = 0; i < 300; ++i) {  // 6 s at one step a frame
            Step(1, 0.02);
            for (Rigidbody* rb : bodies) worstSpeed = std::max(worstSpeed, rb->velocity().magnitude());
        }
        EXPECT_LT(worstSpeed, 30.f) << "no part may fly off";
        for (Rigidbody* rb : bodies) {
            Vector3 p = rb->transform()->position();
            EXPECT_GT(p.y, -0.05f) << rb->gameObject()->name() << " sank into the ground";
            EXPECT_LT(p.y, height * 0.5f) << rb->gameObject()->name() << " is still up: it did not fall";
            EXPECT_LT(Vector3(p.x, 0, p.z).magnitude(), height * 2.f) << rb->gameObject()->name() << " flew away";
            EXPECT_LT(rb->velocity().magnitude(), 0.3f) << rb->gameObject()->name() << " is not at rest";
        }
        DestroyImmediate(body);
    }
}

}  // namespace
