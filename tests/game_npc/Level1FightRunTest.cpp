// The shipped level1 fought through the player's own input: the stick steered each frame toward
// where the other character now is (over the navigation mesh while it is far), the fire button
// for fists, the look axes for the view, the pick-up button for a gun lying in the alley. What
// is checked is what a player sees: the character falls (a ragdoll in its place, the character
// gone, its gun on the ground), the gun taken up, the magazine running down and bullet holes in
// the wall it was aimed at.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Ref.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"
#include "game_story/ChainRouteFixture.h"

namespace test {
namespace {

using engine::Vector3;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Level1Fight : public ChainRouteFixture {
protected:
    void SetUp() override {
        ChainRouteFixture::SetUp();
        AdvanceEnemyAttack::walknIdleCntrol = 0;
        AdvanceEnemyAttack::isObstacle = 0;
        AdvanceEnemyAttack::atkStyDstBkp = 0;
    }
    void TearDown() override {
        LetGo();
        Look(0, 0);
        ChainRouteFixture::TearDown();
    }

    // Live objects named as a template's root (clones carry "(Clone)").
    int Live(const std::string& name) const {
        int n = 0;
        for (engine::GameObject* go : scene->ObjectsInOrder(true))
            if ((go->name() == name || go->name() == name + "(Clone)") && !go->markedForDestroy) ++n;
        return n;
    }
    static std::string RootName(const engine::PrefabRef& prefab) {
        return prefab && prefab->root() ? prefab->root()->name() : std::string();
    }

    void Look(float x, float y) {
        engine::InputFeed::VirtualAxis("Mouse X", x);
        engine::InputFeed::VirtualAxis("Mouse Y", y);
    }

    // The view turned onto a point by the look axes, a little each frame as a thumb drags;
    // true once the view's centre line passes within `within` metres of it.
    bool LookAt(const Vector3& point, float within, float seconds = 6.f) {
        for (int f = 0; f < seconds / kStep; ++f) {
            engine::Camera* cam = GameManagerAndUI::mainCam.get();
            if (!cam) return false;
            const Vector3 eye = cam->transform()->position();
            const Vector3 fwd = cam->transform()->forward();
            const Vector3 to = point - eye;
            const float along = Vector3::Dot(to, fwd);
            const float off = (to - fwd * along).magnitude();
            if (along > 0 && off < within) {
                Look(0, 0);
                Frames(2);
                return true;
            }
            const float wantYaw = std::atan2(to.x, to.z) * engine::Mathf::Rad2Deg;
            const float haveYaw = std::atan2(fwd.x, fwd.z) * engine::Mathf::Rad2Deg;
            const float flat = std::hypot(to.x, to.z), flatFwd = std::hypot(fwd.x, fwd.z);
            const float wantPitch = -std::atan2(to.y, flat) * engine::Mathf::Rad2Deg;  // down is positive
            const float havePitch = -std::atan2(fwd.y, flatFwd) * engine::Mathf::Rad2Deg;
            const float yaw = engine::Mathf::DeltaAngle(haveYaw, wantYaw);
            const float pitch = wantPitch - havePitch;
            // Gently near the mark, so the view settles on a gun a hand's breadth wide.
            Look(std::clamp(yaw / 25.f, -1.f, 1.f), std::clamp(-pitch / 25.f, -1.f, 1.f));
            Frames(1);
        }
        Look(0, 0);
        stuck << "the view did not come onto (" << point.x << ", " << point.y << ", " << point.z << ")";
        return false;
    }

    // Runs at a character and throws punches while it is within a fist's reach, following it
    // wherever it goes, until it is gone. False with where the chase ended otherwise.
    bool PunchDown(engine::Ref<AdvanceEnemyAttack> target, float seconds, int& punches) {
        engine::InputFeed::VirtualButtonDown("Run");
        engine::Vector3 corner;
        bool down = false;
        for (int f = 0; f < seconds / kStep; ++f) {
            if (!target || target->gameObject()->markedForDestroy) {
                down = true;
                break;
            }
            const Vector3 them = target->transform()->position();
            const Vector3 at = At();
            const float d = Flat(them, at);
            if (d > 3.f && NextCorner(at, them, corner)) Push(corner);
            else Push(them);
            // A fresh press every few frames while close: each one a punch once the last ends.
            const bool press = d < 1.3f && f % 10 == 0;
            if (press) {
                engine::InputFeed::VirtualButtonDown("Fire1");
                ++punches;
            } else {
                engine::InputFeed::VirtualButtonUp("Fire1");
            }
            Frames(1);
        }
        engine::InputFeed::VirtualButtonUp("Fire1");
        engine::InputFeed::VirtualButtonUp("Run");
        LetGo();
        if (!down) stuck << "the chase ended at (" << At().x << ", " << At().z << ") after " << punches << " punches";
        return down;
    }
};

TEST_F(Level1Fight, TheBrawlerRunsToTheNearestCalmCitizenAndPunchesItDown) {
    ASSERT_TRUE(LoadLevel("level1"));
    // The calm citizen the shortest walk from the start: the frightened ones run from the
    // brawler and the gunmen back away from it faster than a combo lands.
    AdvanceEnemyAttack* brain = nullptr;
    float best = 1e9f;
    for (AdvanceEnemyAttack* a : engine::FindObjectsOfType<AdvanceEnemyAttack>()) {
        if (!a->isCitizen || a->isCitizenFright) continue;
        engine::NavMeshPath path;
        engine::NavMeshHit hit;
        if (!engine::NavMesh::SamplePosition(a->transform()->position(), hit, 2.f, engine::NavMesh::AllAreas)) continue;
        if (!engine::NavMesh::CalculatePath(At(), hit.position, engine::NavMesh::AllAreas, path) ||
            path.status != engine::NavMeshPathStatus::PathComplete)
            continue;
        float length = 0.f;
        for (size_t i = 1; i < path.corners.size(); ++i) length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
        if (length < best) best = length, brain = a;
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
    engine::BoxCollider* box = loose->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const Vector3 gunAt = loose->transform()->TransformPoint(box->center);

    // Up the alley to beside the pistol, the view on it, the pick-up button.
    ASSERT_TRUE(FollowRoute(gunAt - Vector3(0, 0, 1.2f), 0.5f, 10.f)) << stuck.str();
    Frames(20);
    ASSERT_TRUE(LookAt(gunAt, 0.03f)) << stuck.str();
    for (int f = 0; f < 30 && !Player()->ToPickupWeapon; ++f) Frames(1);
    ASSERT_TRUE(Player()->ToPickupWeapon) << "the view's line meets the pistol";
    TapButton("Interact");
    Frames(2);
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
