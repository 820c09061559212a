// The brain on small scenes: sight, chase, fight and back-off, fire rate and reload, the relax
// and its walk/idle chains, citizens, the shared class-wide values, and the enemy bullet.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/scene/Find.h"
#include "game_npc/EnemyFixture.h"

using namespace engine;

namespace test {
namespace {

class BrainTest : public EnemyFixture {
protected:
    // Shots fired so far: bullets are counted once, when they first appear.
    int NewBullets() {
        int n = 0;
        for (BulletDetectsPlayer* b : FindObjectsOfType<BulletDetectsPlayer>())
            if (seen.insert(b->gameObject()->GetInstanceID()).second) ++n;
        return n;
    }
    int ShotsOver(float seconds) {
        int n = 0;
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            Frames(1);
            n += NewBullets();
        }
        return n;
    }
    std::set<uint64_t> seen;
};

struct SightCase {
    const char* name;
    float distance;      // m along +Z
    float activation;    // m, sight ray length
    bool wall;           // an untagged wall between them
    bool turnedAway;     // the enemy faces away from the player
    bool seen;
};

TEST_F(BrainTest, SightByDistanceAngleAndRay) {
    const SightCase cases[] = {
        {"in range, in view", 20, 30, false, false, true},
        {"in range, behind a wall", 20, 30, true, false, false},
        {"out of range", 20, 15, false, false, false},
        {"in range, turned away", 20, 30, false, true, false},
        // The ray leaves the head, in front of the body: the player's capsule is within reach
        // although the bodies stand farther apart than the ray is long.
        {"just past the ray's length, body to body", 20.2f, 20, false, false, true},
        {"a long ray through an open level", 20, 400, false, false, true},
    };
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Arena();
        AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, c.distance});
        e->ActivationDistance = c.activation;
        if (c.turnedAway) e->transform()->SetRotation(Quaternion::identity());
        if (c.wall) Box("Wall", {0, 1.5f, c.distance / 2}, {6, 3, 0.5f}, "Walls");
        Frames(2);
        EXPECT_EQ(Playing(e, "Run"), c.seen);
        EXPECT_EQ(Playing(e, "Walk"), !c.seen);
        EXPECT_FLOAT_EQ(AgentSpeed(e), c.seen ? e->runSpeed : e->walkSpeed);
        EXPECT_EQ(AdvanceEnemyAttack::isObstacle, c.seen ? 1 : 0);
        TearDown();
    }
}

struct RangeCase {
    const char* name;
    float distance;
    const char* clip;
    float speed;   // agent speed, from the enemy's fields
    bool shoots;
};

TEST_F(BrainTest, ChaseStandAndBackOffByDistance) {
    const RangeCase cases[] = {
        {"beyond attack distance: chase", 20, "Run", 5.f, false},
        {"at attack distance: stand and shoot", 10, "Attack", 0.f, true},
        {"inside back-off distance: walk back and shoot", 2.5f, "Run Backwards", 1.f, true},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Arena();
        AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, c.distance}, 10.f, 3.f);
        e->Start();  // the shared attack distance is this one's
        int shots = ShotsOver(1.f);
        EXPECT_TRUE(Playing(e, c.clip));
        EXPECT_FLOAT_EQ(AgentSpeed(e), c.speed);
        EXPECT_EQ(shots > 0, c.shoots);
        if (std::string(c.clip) == "Run Backwards") EXPECT_FLOAT_EQ(e->navMeshAgent->angularSpeed, 0.f);
        if (c.shoots) {
            // The muzzle aims at the player's first child.
            Vector3 to = (player->transform()->GetChild(0)->position() - e->firePoint->position()).normalized();
            EXPECT_GT(Vector3::Dot(e->firePoint->forward(), to), 0.999f);
        }
        TearDown();
    }
}

TEST_F(BrainTest, FireRateReloadAndResume) {
    Arena();
    AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 8}, 10.f, 3.f);
    // 0.5 s between shots: the first after 0.5 s of fighting, 19 by 9.9 s.
    EXPECT_EQ(ShotsOver(9.9f), 19);
    // Reload: from 10 s, 2 s standing, "Reloading", no shot.
    ShotsOver(0.2f);
    EXPECT_TRUE(Playing(e, "Reloading"));
    EXPECT_FLOAT_EQ(AgentSpeed(e), 0.f);
    EXPECT_EQ(ShotsOver(1.8f), 0);
    // Past 12 s the fight timer starts again and the attack resumes.
    ShotsOver(0.3f);
    EXPECT_LT(e->isReloading, 1.f);
    EXPECT_GT(ShotsOver(1.f), 0);
    EXPECT_TRUE(Playing(e, "Attack"));
    // The bullets hit the player 8 m away: health fell by one per hit.
    EXPECT_LT(player->Health, 100.f);
    EXPECT_GE(player->Health, 100.f - 23.f);
}

TEST_F(BrainTest, ZeroBulletDelayFiresEveryAttackFrame) {
    Arena();
    AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 8});
    e->bulletDelay = 0.f;
    EXPECT_EQ(ShotsOver(0.5f), 25);
}

TEST_F(BrainTest, SharedAttackDistanceLastStarterWins) {
    struct Order { float first, second, expected; };
    for (Order o : {Order{6.7f, 12.f, 12.f}, Order{12.f, 6.7f, 6.f}}) {
        SCOPED_TRACE(o.first);
        SetUp();
        Arena();
        AdvanceEnemyAttack* a = Enemy("A", {-2, 0, 9}, o.first, 1.f);
        Frames(1);
        AdvanceEnemyAttack* b = Enemy("B", {2, 0, 9}, o.second, 1.f);
        Frames(2);
        EXPECT_EQ(AdvanceEnemyAttack::atkStyDstBkp, static_cast<int>(o.expected));
        EXPECT_FLOAT_EQ(a->atckStayDist, o.expected);
        EXPECT_FLOAT_EQ(b->atckStayDist, o.expected);
        // At about 9.2 m: both fight from 12 m, both chase from 6 m.
        EXPECT_EQ(Playing(a, "Attack"), o.expected > 10.f);
        EXPECT_EQ(Playing(b, "Run"), o.expected < 10.f);
        TearDown();
    }
}

TEST_F(BrainTest, PoliceThatRelaxedNeverSeesThePlayerAgain) {
    Arena();
    AdvanceEnemyAttack* cop = Enemy("Cop", {0, 0, 20});
    cop->isCop = 1;
    cop->transform()->SetRotation(Quaternion::identity());  // looking away: relaxes at once
    Frames(2);
    EXPECT_FLOAT_EQ(cop->ActivationDistance, -20.f);
    EXPECT_FLOAT_EQ(cop->angleOfFOV, 90.f);
    cop->transform()->SetRotation(Quaternion::LookRotation({0, 0, -1}));
    Seconds(1.f);
    EXPECT_TRUE(Playing(cop, "Walk"));
    EXPECT_EQ(NewBullets(), 0);
}

TEST_F(BrainTest, PursuitAroundObstaclesThenRelaxOnUntaggedWall) {
    for (const char* tag : {"Obstacles", "Untagged"}) {
        SCOPED_TRACE(tag);
        SetUp();
        Arena();
        AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 20});
        Frames(2);
        ASSERT_TRUE(Playing(e, "Run"));
        Box("Crate", {0, 1.5f, 10}, {6, 3, 0.5f}, "Walls", tag);
        Frames(2);
        const bool pursue = std::string(tag) == "Obstacles";
        EXPECT_EQ(Playing(e, "Run"), pursue);
        EXPECT_FLOAT_EQ(e->angleOfFOV, pursue ? 360.f : 90.f);
        if (pursue) EXPECT_FLOAT_EQ(e->atckStayDist, 2.f);
        TearDown();
    }
}

// While some character pursues the player (the shared isObstacle), an "Obstacles" object
// anywhere along the sight ray counts as a sighting, also one far beyond the player when the ray
// passes over it; out of the ray's length, or with nobody in pursuit, it does not.
struct PursuitRayCase {
    const char* name;
    float wallZ;      // m, the "Obstacles" wall behind the player (the enemy stands at +20)
    int pursuit;      // the shared isObstacle before the frame
    float activation;
    bool runs;
};

TEST_F(BrainTest, PursuitSeesObstaclesAlongTheWholeRay) {
    const PursuitRayCase cases[] = {
        {"wall behind the player, in pursuit", -10, 1, 40, true},
        {"wall beyond the ray's length", -30, 1, 40, false},
        {"wall behind the player, nobody in pursuit", -10, 0, 40, false},
    };
    for (const PursuitRayCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Arena();
        AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 20});
        e->ActivationDistance = c.activation;
        // Eyes 2.5 m up: the ray runs parallel to the line between their feet, over the player.
        e->raycastPoint->SetLocalPosition({0, 2.5f, 0.35f});
        Box("Far Wall", {0, 2.5f, c.wallZ}, {8, 5, 0.5f}, "Walls", "Obstacles");
        Frames(1);  // started (which clears the shared flag) and relaxed: it saw nobody
        AdvanceEnemyAttack::isObstacle = c.pursuit;
        Frames(1);
        EXPECT_EQ(Playing(e, "Run"), c.runs);
        EXPECT_FLOAT_EQ(e->angleOfFOV, c.runs ? 360.f : 90.f);
        TearDown();
    }
}

TEST_F(BrainTest, CitizensFleeOrStroll) {
    Arena();
    AdvanceEnemyAttack* scared = Enemy("Citizen", {0, 0, 6});
    scared->isCitizen = 1;
    scared->isCitizenFright = 1;
    AdvanceEnemyAttack* calm = Enemy("Citizen", {4, 0, 6});
    calm->isCitizen = 1;
    Seconds(3.f);
    EXPECT_TRUE(Playing(scared, "Run"));
    EXPECT_FLOAT_EQ(AgentSpeed(scared), scared->runSpeed);
    const Vector3 toPlayer = (player->transform()->position() - scared->transform()->position()).normalized();
    EXPECT_LT(Vector3::Dot(scared->transform()->forward(), toPlayer), -0.9f);  // its back to the player
    EXPECT_TRUE(Playing(calm, "Walk"));
    EXPECT_FALSE(Playing(calm, "Run"));
    EXPECT_EQ(NewBullets(), 0);
}

TEST_F(BrainTest, WalkAndIdleLastWholeSeconds) {
    Arena();
    AdvanceEnemyAttack* e = Enemy("Citizen", {0, 0, 6});
    e->isCitizen = 1;
    // Each change of clip, timed in frames: walks of 10..14 s, idles of 3..6 s, all whole seconds.
    bool walking = true;
    int since = 0, changes = 0;
    Frames(1);
    ASSERT_TRUE(Playing(e, "Walk"));
    for (int i = 0; i < 60 * 50 && changes < 6; ++i) {
        Frames(1);
        ++since;
        const bool nowWalking = AgentSpeed(e) > 0.f;
        if (nowWalking == walking) continue;
        const float s = since * kStep;
        EXPECT_NEAR(s, std::round(s), 0.03f);
        if (walking) EXPECT_TRUE(s > 9.9f && s < 14.1f) << s;
        else EXPECT_TRUE(s > 2.9f && s < 6.1f) << s;
        EXPECT_TRUE(Playing(e, nowWalking ? "Walk" : "Idle"));
        walking = nowWalking;
        since = 0;
        ++changes;
    }
    EXPECT_EQ(changes, 6);
}

TEST_F(BrainTest, MissingPartsSkipTheirStepWithOneWarning) {
    Arena();
    AdvanceEnemyAttack* e = Enemy("Hostile", {0, 0, 8});
    e->firePoint = nullptr;
    Seconds(2.f);
    EXPECT_TRUE(Playing(e, "Attack"));
    EXPECT_EQ(NewBullets(), 0);
    int warnings = 0;
    for (const std::string& d : log.Diagnostics())
        if (d.find("Hostile") != std::string::npos && d.find("firePoint") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(BrainTest, EnemyBulletCostsOnePointWithinHalfAMetre) {
    for (float gap : {0.4f, 0.6f}) {
        SCOPED_TRACE(gap);
        SetUp();
        Arena();
        // The player's capsule has radius 0.3: the bullet stands `gap` from its surface, still.
        Ref<GameObject> b = Instantiate(bullet, {0, 1.f, 0.3f + gap}, Quaternion::identity());
        b->GetComponent<Rigidbody>()->isKinematic = true;
        Frames(1);
        EXPECT_FLOAT_EQ(player->Health, gap < 0.5f ? 99.f : 100.f);
        EXPECT_EQ(!b, gap < 0.5f);  // gone at the end of the frame
        TearDown();
    }
}

}  // namespace
}  // namespace test
