// The shipped level1 fought through the player's own input (Level1FightFixture.h): a calm
// citizen punched down, and the alley's pistol taken up and shot into a wall. What is checked is
// what a player sees: the character falls (a ragdoll in its place, the character
// gone, its gun on the ground), the gun taken up, the magazine running down and bullet holes in
// the wall it was aimed at.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"
#include "game_npc/Level1FightFixture.h"

namespace test {
namespace {

using engine::Vector3;

TEST_F(Level1Fight, TheBrawlerRunsToTheNearestCalmCitizenAndPunchesItDown) {
    ASSERT_TRUE(LoadLevel("level1"));
    // The calm citizen the shortest walk from the start: the frightened ones run from the
    // brawler and the gunmen back away from it faster than a combo lands.
    AdvanceEnemyAttack* brain = nullptr;
    float best = 1e9f;
    for (AdvanceEnemyAttack* a : engine::FindObjectsOfType<AdvanceEnemyAttack>()) {
        if (!a->isCitizen || a->isCitizenFright) continue;
        const float length = RouteLength(At(), a->transform()->position());
        if (length >= 0.f && length < best) best = length, brain = a;
    }
    ASSERT_NE(brain, nullptr) << "a calm citizen the brawler can walk to";
    ASSERT_LT(best, 80.f) << brain->transform()->Path() << " is the nearest";
    const std::string ragdoll = RootName(brain->enemyRagDol);
    ASSERT_FALSE(ragdoll.empty()) << brain->transform()->Path();
    const int ragdollsBefore = Live(ragdoll);
    const int pickupsBefore = static_cast<int>(engine::FindObjectsOfType<Weapon>().size());
    engine::Ref<engine::GameObject> alive(brain->gameObject());
    engine::Image* bar = brain->enmyHealth.get();
    ASSERT_NE(bar, nullptr);

    int punches = 0;
    ASSERT_TRUE(PunchDown(brain, 30.f, punches)) << stuck.str();
    EXPECT_FALSE(alive) << "the citizen is gone once its health has run out";
    EXPECT_EQ(Live(ragdoll), ragdollsBefore + 1) << "a ragdoll lies where it fell";
    EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<Weapon>().size()), pickupsBefore) << "a citizen drops nothing";
    EXPECT_GE(punches, 3) << "no single punch empties a full bar";
    const std::vector<std::string> said = log.Game();
    EXPECT_NE(std::find(said.begin(), said.end(), "Attacked with a punch up"), said.end()) << "the combo's uppercut";
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
    Frames(200);  // the ragdoll's three seconds
    EXPECT_EQ(Live(ragdoll), ragdollsBefore);
}

TEST_F(Level1Fight, ThePistolInTheAlleyIsPickedUpAndShotIntoTheWall) {
    ASSERT_TRUE(LoadLevel("level1"));
    engine::GameObject* loose = Find("Weapons/Pistol");
    ASSERT_NE(loose, nullptr);
    ASSERT_TRUE(loose->activeInHierarchy()) << "the pistol is always owned, so its pickup lies out";
    engine::Ref<engine::GameObject> pickup(loose);
    Weapon* lying = loose->GetComponent<Weapon>();
    ASSERT_NE(lying, nullptr);
    const int inPickup = lying->BulletsAmounts, id = lying->WeaponSwitchID;  // the pickup goes when taken
    Weapon* held = Player()->Weapons.at(static_cast<size_t>(id)).get();
    ASSERT_NE(held, nullptr);
    const int reserveBefore = held->TotalBullets;

    // Up the alley to beside the pistol, the view on it, the pick-up button.
    ASSERT_TRUE(TakeUp(loose, BoxCentre(loose) - Vector3(0, 0, 1.2f))) << stuck.str();
    EXPECT_FALSE(pickup) << "the pickup is taken off the ground";
    EXPECT_EQ(held->TotalBullets, reserveBefore + inPickup) << "its bullets go to the reserve";

    // The pistol into the hand and the view on the alley's wall.
    ASSERT_EQ(Player()->weaponID(), -1);
    TapButton("Next");
    Frames(60);
    ASSERT_EQ(Player()->weaponID(), id);
    ASSERT_TRUE(Player()->IsArmed);
    const Vector3 wall(74.f, 1.6f, At().z + 3.f);
    ASSERT_TRUE(LookAt(wall, 0.1f)) << stuck.str();
    ASSERT_NE(held->BulletPrefab.get(), nullptr);
    Bullet* bullet = held->BulletPrefab->root()->GetComponent<Bullet>();
    ASSERT_NE(bullet, nullptr);
    const std::string hole = RootName(bullet->BulletHole);
    ASSERT_FALSE(hole.empty());
    const int holesBefore = Live(hole);
    const int magazine = held->BulletsAmounts;

    for (int shot = 0; shot < 3; ++shot) {
        TapButton("Fire1");
        Frames(20);
    }
    Frames(30);  // the bullets reach the wall
    EXPECT_EQ(held->BulletsAmounts, magazine - 3) << "one bullet a tap";
    const int holes = Live(hole) - holesBefore;
    EXPECT_EQ(holes, 3) << "a hole for each bullet, in the wall the view was on";
    for (engine::GameObject* go : scene->ObjectsInOrder(true))
        if (go->name().rfind(hole, 0) == 0 && !go->markedForDestroy) {
            const Vector3 p = go->transform()->position();
            EXPECT_NEAR(p.x, 74.f, 0.1f) << "on the alley's west wall";
            EXPECT_NEAR(p.z, wall.z, 1.f);
        }
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
}

}  // namespace
}  // namespace test
