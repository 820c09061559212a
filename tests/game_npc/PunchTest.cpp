// The player's punches against enemies built in code: reach and damage per strike event, the
// spark and camera kick, the "Citizen" rule, and death (ragdoll and dropped gun, once).
#include <gtest/gtest.h>

#include "engine/animation/Avatar.h"
#include "engine/scene/Find.h"
#include "game_npc/EnemyFixture.h"

using namespace engine;

namespace test {
namespace {

// Strikes are sent as messages, so no clip has to play. Fists uses `player` and `animator`, which
// is why the tests call Arena first.
class PunchTest : public EnemyFixture {
protected:
    // Forearm bones 1.3 m up and 0.2 m in front of the body's origin.
    void Fists() {
        auto avatar = std::make_shared<Avatar>();
        // Both forearms get the same place, so left and right strikes are measured from the same
        // point.
        for (HumanBodyBones b : {HumanBodyBones::LeftLowerArm, HumanBodyBones::RightLowerArm}) {
            GameObject* bone = Make(b == HumanBodyBones::LeftLowerArm ? "LeftForearm" : "RightForearm", player->transform());
            bone->transform()->SetLocalPosition({0, 1.3f, 0.2f});
            // The bone hangs directly under the player, so its name alone serves as its path.
            avatar->bonePaths[static_cast<int>(b)] = bone->name();
        }
        animator->SetAvatar(avatar);
        // The root's name is what Count("Spark") looks for in the tests.
        spark = MakePrefab("test/spark.json", R"({"root": {"name": "Spark"}})");
        player->PunchCollisionParticle = spark;
    }
    // The ASSERT ends only this helper. The calling test records the failure and goes on.
    void Strike(const std::string& event) { ASSERT_TRUE(SendMessage(player->gameObject(), event, {}, false)); }
    PrefabRef spark;
};

// `lunge` is the forward speed expected right after the strike, and `damage` is the part taken
// from a full health of 1.
struct StrikeCase {
    const char* event;
    const char* line;
    float lunge;
    float damage;
};

TEST_F(PunchTest, EachStrikeLungesLogsAndDamagesWithinReach) {
    const StrikeCase cases[] = {
        {"uppunch", "Attacked with a punch up", 4.f, 0.25f},
        {"Rpunch", "Attacked with a right punch", 3.f, 0.025f},
        {"Lpunch", "Attacked with a left punch", 2.f, 0.05f},
    };
    for (const StrikeCase& c : cases) {
        for (float gap : {0.4f, 0.5f}) {  // capsule surface in front of the bone: within and past 0.45 m
            SCOPED_TRACE(std::string(c.event) + " " + std::to_string(gap));
            // Each pair of strike and gap gets a fresh world through SetUp and TearDown called by
            // hand. The framework's own pair still runs around the whole test.
            SetUp();
            Arena();
            Fists();
            player->WhatIsGround = LayerMask::GetMask({"Default", "Terrain", "Walls", "Enemy"});
            // The bone is at z 0.2 and the capsule's radius is 0.3. A gap of 0.4 puts the enemy's
            // centre at 0.9 and its near surface at 0.6, which is 0.4 m from the bone.
            AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 0.2f + gap + 0.3f});
            e->ActivationDistance = 0.f;
            Frames(1);
            // The log is compared whole below, so lines from the first frame must go.
            log.Clear();
            Strike(c.event);
            // Reach decides only the health and the spark. The log line, the lunge and IsAttacking
            // are expected on a miss too.
            const bool reaches = gap < 0.45f;
            EXPECT_EQ(log.Game(), std::vector<std::string>{c.line});
            EXPECT_NEAR(body->velocity().z, c.lunge, 1e-4f);
            EXPECT_NEAR(body->velocity().y, 0.f, 1e-4f);
            EXPECT_NEAR(Health(e), reaches ? 1.f - c.damage : 1.f, 1e-6f);
            EXPECT_EQ(Count("Spark"), reaches ? 1 : 0);
            EXPECT_TRUE(player->IsAttacking);
            TearDown();
        }
    }
}

TEST_F(PunchTest, FourthUppercutKillsOnceWithRagdollAndDroppedGun) {
    Arena();
    Fists();
    player->WhatIsGround = LayerMask::GetMask({"Default", "Terrain", "Walls", "Enemy"});
    AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 0.8f});
    e->ActivationDistance = 0.f;
    GameObject* enemy = e->gameObject();
    Frames(1);
    // Three uppercuts take 3 x 0.25 = 0.75 and leave 0.25, so the fourth brings health to exactly
    // 0.
    for (int i = 0; i < 3; ++i) {
        Strike("uppunch");
        Frames(1);
    }
    EXPECT_EQ(Count("Enemy Ragdoll"), 0);
    EXPECT_NEAR(Health(e), 0.25f, 1e-6f);
    Strike("uppunch");
    // This is read before the next frame runs, while the struck object still exists and is only
    // marked.
    EXPECT_TRUE(enemy->markedForDestroy);
    EXPECT_EQ(Count("Enemy Ragdoll"), 1);
    EXPECT_EQ(Count("Dropped Gun"), 1);
    // Another strike at the spot finds the enemy gone: still one of each.
    Frames(1);
    Strike("uppunch");
    EXPECT_EQ(Count("Enemy Ragdoll"), 1);
    EXPECT_EQ(Count("Dropped Gun"), 1);
    // After this wait the ragdoll has removed itself, while the gun stays on the ground.
    Seconds(3.2f);
    EXPECT_EQ(Count("Enemy Ragdoll"), 0);
    EXPECT_EQ(Count("Dropped Gun"), 1);
}

TEST_F(PunchTest, AnUnarmedCitizenFallsWithoutAWordWhileAnUnarmedHostileIsReported) {
    for (bool citizen : {true, false}) {
        SCOPED_TRACE(citizen ? "citizen" : "hostile");
        SetUp();
        Arena();
        Fists();
        player->WhatIsGround = LayerMask::GetMask({"Default", "Terrain", "Walls", "Enemy"});
        AdvanceEnemyAttack* e = Enemy(citizen ? "Citizen" : "Hostile", {0, 0, 0.8f});
        e->ActivationDistance = 0.f;
        e->isCitizen = citizen ? 1 : 0;
        // Both victims lose their gun, so the isCitizen flag and the object's name are what differ
        // between the two rounds.
        e->weapon = {};
        Frames(1);
        log.Clear();
        for (int i = 0; i < 4; ++i) {
            Strike("uppunch");
            Frames(1);
        }
        EXPECT_EQ(Count("Enemy Ragdoll"), 1);
        EXPECT_EQ(Count("Dropped Gun"), 0);
        EXPECT_EQ(log.HasDiagnosticContaining("weapon is not set"), !citizen);
        TearDown();
    }
}

TEST_F(PunchTest, CitizensAreNotTurnedAndWallsOnlySpark) {
    Arena();
    Fists();
    player->WhatIsGround = LayerMask::GetMask({"Default", "Terrain", "Walls", "Enemy"});
    AdvanceEnemyAttack* citizen = Enemy("Citizen", {0, 0, 0.8f});
    citizen->isCitizen = 1;
    // The citizen faces sideways, so any turn towards the player would show up as a changed angle.
    citizen->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(1);
    const Quaternion before = citizen->transform()->rotation();
    Strike("Lpunch");
    EXPECT_NEAR(Health(citizen), 0.95f, 1e-6f);
    EXPECT_LT(Quaternion::Angle(before, citizen->transform()->rotation()), 0.01f);
    // The citizen has to be out of the way before the wall takes its place, and the frame after
    // this carries out the removal.
    Destroy(citizen->gameObject());
    Frames(1);
    // The wall's near face is at 0.7 - 0.1 = 0.6, which is 0.4 m from a forearm at z 0.2 and so
    // inside the 0.45 m reach.
    Box("Wall", {0, 1.5f, 0.7f}, {2, 3, 0.2f}, "Walls");
    Frames(1);
    log.Clear();
    Strike("Rpunch");
    // One spark is left from the citizen's hit and the wall adds the second.
    EXPECT_EQ(Count("Spark"), 2);
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(PunchTest, FireButtonPunchesOnlyUnarmedOnTheGround) {
    Arena();
    Fists();
    player->EnabledPunchAttacks = true;
    Frames(1);
    // Any trigger set earlier is used up here, so the check below can only see the one from the
    // button.
    TakeTrigger("punch");
    Press("Fire1");
    Frames(1);
    Release("Fire1");
    EXPECT_TRUE(TakeTrigger("punch"));
    EXPECT_TRUE(player->IsAttacking);
    Seconds(0.8f);
    EXPECT_FALSE(player->IsAttacking);
    // The same press punched a moment ago, so the roll flag is what holds it back this time.
    player->IsRolling = true;
    Press("Fire1");
    Frames(1);
    Release("Fire1");
    EXPECT_FALSE(TakeTrigger("punch"));
}

TEST_F(PunchTest, HitEnemyWithoutBrainWarnsOnce) {
    Arena();
    Fists();
    player->WhatIsGround = LayerMask::GetMask({"Default", "Terrain", "Walls", "Enemy"});
    // The box has the layer and tag of an enemy but no AdvanceEnemyAttack. Its near face is at 0.8
    // - 0.2 = 0.6, within reach of the fists.
    Box("Dummy", {0, 1.3f, 0.8f}, {0.5f, 2, 0.4f}, "Enemy", "Enemy");
    Frames(1);
    Strike("uppunch");
    Frames(1);
    Strike("uppunch");
    int n = 0;
    for (const std::string& d : log.Diagnostics())
        if (d.find("Dummy") != std::string::npos && d.find("AdvanceEnemyAttack") != std::string::npos) ++n;
    // Two strikes land on the same object, yet only one message may name both it and the missing
    // component.
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace test
