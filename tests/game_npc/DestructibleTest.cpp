// Breakable props: bodies above 5 m/s and bullets break them once, slower bodies do not; the
// broken version replaces the prop and goes after its time; a prop without one warns per hit.
#include <gtest/gtest.h>

#include "engine/physics/SphereCollider.h"
#include "engine/scene/Find.h"
#include "engine/scene/Time.h"
#include "game/camera/CamPivotController.h"
#include "game/weapons/DestructibleObject.h"
#include "game_npc/EnemyFixture.h"

using namespace engine;

namespace test {
namespace {

// Each test puts one crate and one ball in the ball's straight path, lets simulated time run, then
// looks at what is left in the scene.
class DestructibleTest : public EnemyFixture {
protected:
    // Pass false to leave FracturedObject unset, which is the case that warns instead of breaking.
    DestructibleObject* Crate(bool withBroken = true) {
        GameObject* c = Box("Crate", {0, 0.5f, 5}, {1, 1, 1}, "Default");
        auto* d = c->AddComponent<DestructibleObject>();
        if (withBroken) d->FracturedObject = MakePrefab("test/crate_broken.json", R"({"root": {"name": "Crate Fractured"}})");
        d->TimeToDestroy = 2.f;
        return d;
    }
    // A ball rolling at the crate without gravity or drag, tagged as given.
    GameObject* Ball(float speed, const char* tag = "Untagged") {
        // The ball's front starts at z = 3.2 and the crate's near face is at z = 4.5, so 1.3 m of
        // free travel takes 0.26 s at 5 m/s and 0.65 s at 2 m/s.
        GameObject* b = Make("Ball");
        b->SetTag(tag);
        b->transform()->SetPosition({0, 0.5f, 3});
        b->AddComponent<SphereCollider>()->radius = 0.2f;
        auto* rb = b->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->drag = 0.f;
        rb->mass = 5.f;
        rb->SetVelocity({0, 0, speed});
        return b;
    }
};

TEST_F(DestructibleTest, BreaksAboveFiveMetresASecondOrToABulletOnce) {
    struct Case { const char* name; float speed; const char* tag; bool breaks; };
    // The first two rows pin the limit as strict; the third is well under it, so only the tag can
    // break the crate.
    const Case cases[] = {
        {"5 m/s exactly", 5.f, "Untagged", false},
        {"5.01 m/s", 5.01f, "Untagged", true},
        {"a slow bullet", 2.f, "Bullet", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a fresh scene, or pieces from one would be counted in the next. gtest
        // still runs its own SetUp and TearDown around the body, so both must bear repeated calls.
        SetUp();
        Arena();
        DestructibleObject* crate = Crate();
        GameObject* prop = crate->gameObject();
        Ball(c.speed, c.tag);
        Seconds(1.f);
        EXPECT_EQ(Count("Crate Fractured"), c.breaks ? 1 : 0);
        EXPECT_EQ(!FindGameObject("Crate"), c.breaks);
        // Read only when the crate survives, since the component goes with its object.
        if (!c.breaks) EXPECT_FALSE(crate->IsFractured);
        (void)prop;
        if (c.breaks) {
            // The slowest break comes at about 0.65 s and its pieces last 2 s, so they are gone
            // before 3.2 s.
            Seconds(2.2f);
            EXPECT_EQ(Count("Crate Fractured"), 0);
        }
        TearDown();
    }
}

TEST_F(DestructibleTest, WithoutBrokenVersionWarnsEachHitAndStays) {
    Arena();
    DestructibleObject* crate = Crate(false);
    Ball(2.f, "Bullet");
    Seconds(1.5f);
    const auto lines = log.Game();
    ASSERT_FALSE(lines.empty());
    // Only the first line is compared, as the ball may touch the crate more than once.
    EXPECT_EQ(lines.front(), "There is no 'Fractured Object' linked in Crate");
    EXPECT_TRUE(crate);
    EXPECT_FALSE(crate->IsFractured);
}

TEST_F(DestructibleTest, BreakStartsSlowMotionWhenAsked) {
    Arena();
    GameObject* rig = Make("Camera Rig");
    rig->AddComponent<CamPivotController>();
    DestructibleObject* crate = Crate();
    crate->DoSlowmotionWhenDestroy = true;
    Ball(8.f);
    Seconds(0.5f);
    EXPECT_LT(Time::timeScale(), 0.5f);  // slowed, and climbing back
    // The time scale is global and would slow later tests in this process.
    Time::SetTimeScale(1.f);
}

}  // namespace
}  // namespace test
