#include <cmath>

#include "WeaponFixture.h"
#include "engine/input/InputFeed.h"

using namespace engine;

namespace {

using HandlingTest = test::WeaponFixture;

struct SwitchCase {
    const char* name;
    std::vector<bool> unlocked;
    int start;  // gun in the hand before the switch (-1 unarmed)
    ThirdPersonController::SwitchDirection direction;
    int want;   // gun in the hand after it
    int dips;   // 30-degree dips of the pivot: one per call, so one more per skipped locked gun
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchTest : public test::WeaponFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, TakesTheNextUnlockedGunAndDipsThePivotPerCall) {
    const SwitchCase& c = GetParam();
    ShootingRange();
    ArmedPlayer(c.unlocked);
    Frames(2);
    // Reach the starting gun with everything unlocked, then lock as the case says.
    for (auto& w : player->Weapons) w->Unlocked = true;
    while (player->weaponID() != c.start) player->_NextWeapon();
    for (size_t i = 0; i < c.unlocked.size(); ++i) player->Weapons[i]->Unlocked = c.unlocked[i];
    player->PivotWeapons->transform()->SetLocalRotation(Quaternion::identity());
    player->IsAiming = true;

    player->SwitchWeapons(c.direction);
    EXPECT_EQ(player->weaponID(), c.want);
    EXPECT_FALSE(player->IsAiming);
    EXPECT_EQ(player->InverseKinematics, c.want != -1);
    EXPECT_FLOAT_EQ(player->weightIK(), 0.4f);
    if (c.want == -1) {
        EXPECT_FALSE(player->WeaponInUse);
        EXPECT_TRUE(ActiveGuns().empty());
    } else {
        EXPECT_EQ(Held(), player->Weapons[static_cast<size_t>(c.want)].get());
        EXPECT_EQ(ActiveGuns(), std::vector<int>{c.want});
    }
    const Quaternion dipped = Quaternion::Euler(30.f * static_cast<float>(c.dips), 0, 0);
    EXPECT_LT(Quaternion::Angle(player->PivotWeapons->transform()->localRotation(), dipped), 0.1f);
    Frames(1);
    EXPECT_EQ(player->IsArmed, c.want != -1);
}

using D = ThirdPersonController::SwitchDirection;
INSTANTIATE_TEST_SUITE_P(
    Table, SwitchTest,
    ::testing::Values(SwitchCase{"ForwardFromUnarmedSkipsALockedGun", {false, true, true}, -1, D::Forward, 1, 2},
                      SwitchCase{"ForwardWithOnlyLockedGunsEndsUnarmed", {false, false}, -1, D::Forward, -1, 3},
                      SwitchCase{"ForwardPastTheLastGunIsUnarmed", {true, true}, 1, D::Forward, -1, 1},
                      SwitchCase{"ForwardSkipsLockedToTheEnd", {true, false, false}, 0, D::Forward, -1, 3},
                      SwitchCase{"BackwardSkipsALockedGun", {true, false, true}, 2, D::Backward, 0, 2},
                      SwitchCase{"BackwardFromTheFirstGunIsUnarmed", {true, true}, 0, D::Backward, -1, 1},
                      SwitchCase{"BackwardFromUnarmedStaysUnarmed", {true, true}, -1, D::Backward, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlingTest, NoSwitchingDuringAReload) {
    ShootingRange();
    ArmedPlayer({true, true});
    Frames(2);
    player->_NextWeapon();
    player->IsReloading = true;
    player->_NextWeapon();
    EXPECT_EQ(player->weaponID(), 0);
    EXPECT_EQ(Held(), player->Weapons[0].get());
}

// The wheel climbs but never wraps past the last gun; the next button does (to unarmed); the
// wheel down from the first gun leaves the hand empty and then does nothing.
TEST_F(HandlingTest, TheScrollWheelDoesNotWrapButTheNextButtonDoes) {
    ShootingRange();
    ArmedPlayer({true, true, true});
    Frames(2);
    auto wheel = [&](float notches) {
        InputFeed::MouseWheel({0, notches});
        Frames(1);
    };
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        wheel(1);
        seen.push_back(player->weaponID());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_TRUE(player->InverseKinematics);
    Tap("Next");
    EXPECT_EQ(player->weaponID(), -1);
    Tap("Next");
    EXPECT_EQ(player->weaponID(), 0);
    wheel(-1);
    EXPECT_EQ(player->weaponID(), -1);
    wheel(-1);
    EXPECT_EQ(player->weaponID(), -1);
    Tap("Previous");
    EXPECT_EQ(player->weaponID(), -1);
    Frames(1);
    EXPECT_FALSE(player->IsArmed);
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
}

struct PickupCase {
    const char* name;
    const char* layer;
    float distance;       // m ahead of the camera (reach without a rig: 1 m)
    int switchId;
    bool withWeapon;
    bool alreadyUnlocked;
    bool seen;            // ToPickupWeapon
    bool taken;
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }

class PickupTest : public test::WeaponFixture, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupTest, OnlyAGunOnTheWeaponLayerWithinReachIsTaken) {
    const PickupCase& c = GetParam();
    ShootingRange();
    ArmedPlayer({false, c.alreadyUnlocked});
    GameObject* loose = Box("Loose Rifle", {0, kEyeY, c.distance}, {0.1f, 0.2f, 0.4f}, c.layer);
    if (c.withWeapon) {
        Weapon* w = loose->AddComponent<Weapon>();
        w->WeaponSwitchID = c.switchId;
        w->BulletsAmounts = 30;
    }
    Ref<GameObject> looseRef = loose;
    Frames(2);
    const int reserveBefore = player->Weapons[1]->TotalBullets;
    EXPECT_EQ(player->ToPickupWeapon, c.seen);
    Tap("Interact");
    Frames(1);
    // The pickup may already be destroyed: ask through a handle, never the raw pointer.
    const bool gone = !looseRef || looseRef->markedForDestroy || !FindGameObject("Loose Rifle");
    EXPECT_EQ(gone, c.taken);
    if (c.taken) {
        EXPECT_TRUE(player->Weapons[1]->Unlocked);
        EXPECT_EQ(player->Weapons[1]->TotalBullets, reserveBefore + 30);
        EXPECT_FALSE(player->ToPickupWeapon);
    } else {
        EXPECT_EQ(player->Weapons[1]->Unlocked, c.alreadyUnlocked);
        EXPECT_EQ(player->Weapons[1]->TotalBullets, reserveBefore);
    }
    // Picking up never switches.
    EXPECT_EQ(player->weaponID(), -1);
    EXPECT_FALSE(player->Weapons[0]->Unlocked);
    if (c.seen && c.withWeapon && (c.switchId < 0 || c.switchId >= 2)) {
        const std::vector<std::string> want = {
            "The Third Person Controller does not yet have any weapons registered to the ID:" +
            std::to_string(c.switchId) +
            " don't you forget to link any existing weapons within the hand of the third person controller with "
            "this ID?"};
        EXPECT_EQ(log.Game(LogLevel::Warning), want);
    } else {
        EXPECT_TRUE(log.Game().empty());
    }
    if (c.seen && !c.withWeapon) {
        EXPECT_TRUE(log.HasDiagnosticContaining("Loose Rifle"));
        // Pressing again names it no more.
        const size_t before = log.Diagnostics().size();
        Tap("Interact");
        EXPECT_EQ(log.Diagnostics().size(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PickupTest,
    ::testing::Values(PickupCase{"WithinReachOnTheWeaponLayer", "Weapon", 0.8f, 1, true, false, true, true},
                      PickupCase{"AlreadyUnlockedOnlyAddsItsAmmunition", "Weapon", 0.8f, 1, true, true, true, true},
                      PickupCase{"OnTheDefaultLayer", "Default", 0.8f, 1, true, false, false, false},
                      PickupCase{"OutOfReach", "Weapon", 2.5f, 1, true, false, false, false},
                      PickupCase{"AnIdNoGunInTheHandHas", "Weapon", 0.8f, 7, true, false, true, false},
                      PickupCase{"ANegativeId", "Weapon", 0.8f, -1, true, false, true, false},
                      PickupCase{"NoWeaponOnTheHitObject", "Weapon", 0.8f, 1, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Holding fire on a semi-automatic fires at its rate once the hands hold the gun (WeightIK > 0.7);
// a fresh tap 0.12 s after a shot fires at once.
TEST_F(HandlingTest, SemiAutomaticFiresWhenHeldAndFasterWhenTapped) {
    ShootingRange();
    ArmedPlayer({true}, WeaponFireMode::SemiAuto);
    player->Weapons[0]->Fire_Rate = 0.5f;
    player->Weapons[0]->BulletsAmounts = player->Weapons[0]->BulletsPerMagazine = 50;
    Frames(2);
    Tap("Next");
    Weapon* gun = Held();
    ASSERT_NE(gun, nullptr);
    // Just switched: the hands are still coming.
    Press("Fire1");
    Frames(3);
    EXPECT_EQ(gun->BulletsAmounts, 50);
    EXPECT_LT(player->weightIK(), 0.7f);
    Seconds(0.3f);
    EXPECT_EQ(gun->BulletsAmounts, 49);
    // Held: the next shot after Fire_Rate.
    int shotsHeld = 0;
    for (int f = 0; f < 50; ++f) {
        const int before = gun->BulletsAmounts;
        Frames(1);
        shotsHeld += before - gun->BulletsAmounts;
    }
    EXPECT_EQ(shotsHeld, 2);  // 1 s at one shot per 0.5 s (plus its ready frame)
    Release("Fire1");
    Seconds(1.f);
    // Tap, then tap again 0.18 s later: both fire, well inside the 0.5 s rate.
    Tap("Fire1");
    EXPECT_EQ(gun->BulletsAmounts, 46);
    Frames(7);
    Tap("Fire1");
    EXPECT_EQ(gun->BulletsAmounts, 45);
    // Too soon (0.08 s): nothing.
    Frames(2);
    Tap("Fire1");
    EXPECT_EQ(gun->BulletsAmounts, 45);
}

TEST_F(HandlingTest, AnAutomaticGunFiresOnlyAtItsRate) {
    ShootingRange();
    ArmedPlayer({true});
    player->Weapons[0]->Fire_Rate = 0.1f;
    player->Weapons[0]->BulletsAmounts = player->Weapons[0]->BulletsPerMagazine = 100;
    Frames(2);
    Tap("Next");
    Seconds(0.5f);
    Press("Fire1");
    Seconds(1.f);
    Release("Fire1");
    // 1 s of 0.02 s frames: a shot every 5 or 6 frames.
    const int shots = 100 - Held()->BulletsAmounts;
    EXPECT_GE(shots, 8);
    EXPECT_LE(shots, 11);
    // Tapping does not beat the rate on an automatic.
    const int before = Held()->BulletsAmounts;
    for (int i = 0; i < 10; ++i) {
        Tap("Fire1");
    }
    EXPECT_LE(before - Held()->BulletsAmounts, 3);
}

struct ReloadStartCase {
    const char* name;
    int magazine, reserve;
    bool byButton;   // press reload; otherwise hold fire
    bool starts;
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const ReloadStartCase& c, std::ostream* os) { *os << c.name; }

class ReloadStartTest : public test::WeaponFixture, public ::testing::WithParamInterface<ReloadStartCase> {};

// A started reload fires "reload" once; the clip's reload event refills the magazine exactly once.
TEST_P(ReloadStartTest, ReloadStartsOnlyWhenItCanRefill) {
    const ReloadStartCase& c = GetParam();
    ShootingRange();
    ArmedPlayer({true});
    Frames(2);
    Tap("Next");
    Seconds(0.5f);
    Weapon* gun = Held();
    gun->BulletsAmounts = c.magazine;
    gun->TotalBullets = c.reserve;
    animator->ResetTrigger("reload");
    if (c.byButton) {
        Tap("Reload");
    } else {
        Press("Fire1");
        Frames(1);
        Release("Fire1");
    }
    EXPECT_EQ(TakeTrigger("reload"), c.starts);
    EXPECT_EQ(player->IsReloading, c.starts);
    Frames(1);
    EXPECT_FALSE(TakeTrigger("reload"));  // once
    if (!c.starts) return;
    // Aiming is cancelled while reloading.
    Tap("Fire2");
    EXPECT_FALSE(player->IsAiming);
    AudioPlayLog plays;
    ASSERT_TRUE(SendMessage(player->gameObject(), "reload"));
    SendMessage(player->gameObject(), "reload");
    int magazine = c.magazine, reserve = c.reserve;
    Weapon::ReloadCounts(magazine, reserve, gun->BulletsPerMagazine);
    EXPECT_EQ(gun->BulletsAmounts, magazine);
    EXPECT_EQ(gun->TotalBullets, reserve);
    EXPECT_FALSE(player->IsReloading);
    EXPECT_EQ(plays.ClipsFrom(gun->gameObject()), std::vector<std::string>{"reload"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReloadStartTest,
    ::testing::Values(ReloadStartCase{"ButtonWithAHalfMagazine", 4, 30, true, true},
                      ReloadStartCase{"ButtonWithAFullMagazine", 10, 30, true, false},
                      ReloadStartCase{"ButtonWithNoReserve", 4, 0, true, false},
                      ReloadStartCase{"FireOnAnEmptyMagazine", 0, 30, false, true},
                      ReloadStartCase{"FireOnAnEmptyMagazineWithNoReserve", 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlingTest, AimingTogglesAndIsCancelledForAGunThatCannotAim) {
    ShootingRange();
    ArmedPlayer({true, true});
    Frames(2);
    Tap("Next");
    Tap("Fire2");
    EXPECT_TRUE(player->IsAiming);
    Tap("Fire2");
    EXPECT_FALSE(player->IsAiming);
    Tap("Fire2");
    EXPECT_TRUE(player->IsAiming);
    Tap("Next");  // every switch ends aiming
    EXPECT_FALSE(player->IsAiming);
    Held()->AimMode = WeaponAimMode::None;
    Tap("Fire2");
    EXPECT_FALSE(player->IsAiming);
}

// The gun rides the chest and turns toward the camera; the right-hand target follows the gun's
// hand position and the left-hand target the gun's own marker; the IK weight rises at 5 per second.
TEST_F(HandlingTest, ThePivotRidesTheChestAndTheHandTargetsFollowTheGun) {
    ShootingRange();
    ArmedPlayer({true});
    Frames(2);
    Tap("Next");
    camera->SetRotation(Quaternion::Euler(20, 0, 0));
    Seconds(1.f);
    Transform* pivotT = player->PivotWeapons->transform();
    EXPECT_LT(Vector3::Distance(pivotT->position(), player->HumanoidSpine->position()), 1e-4f);
    EXPECT_LT(Quaternion::Angle(pivotT->rotation(), camera->rotation()), 1.f);
    Transform* hand = pivot->WeaponPositionTransform[0].get();
    EXPECT_LT(Vector3::Distance(player->IKPositionRightHand->position(), hand->position()), 1e-3f);
    EXPECT_LT(Vector3::Distance(player->IKPositionLeftHand->position(), Held()->IK_Position_LeftHand->position()), 1e-3f);
    EXPECT_GT(player->weightIK(), 0.99f);
    // Ending armed drops the weight from the switch's 0.4 at 3 per second (27 frames of 0.02 s).
    Tap("Next");
    Seconds(0.5f);
    EXPECT_NEAR(player->weightIK(), 0.4f * std::pow(1.f - 3.f * kStep, 27.f), 0.005f);
}

// Clip events reach their operation exactly once per call and do nothing with an empty hand.
TEST_F(HandlingTest, GunClipEventsActOncePerCallAndNotWithAnEmptyHand) {
    ShootingRange();
    ArmedPlayer({true});
    Frames(2);
    SendMessage(player->gameObject(), "bulletcasing");
    SendMessage(player->gameObject(), "WeaponRecoil");
    SendMessage(player->gameObject(), "reload");
    Frames(1);
    EXPECT_EQ(Count("Casing"), 0);
    Tap("Next");
    Seconds(0.5f);
    ASSERT_TRUE(SendMessage(player->gameObject(), "bulletcasing"));
    EXPECT_EQ(Count("Casing"), 1);
    Transform* hand = pivot->WeaponPositionTransform[0].get();
    const Vector3 rest = hand->localPosition();
    Held()->RecoilForce = 0.08f;
    ASSERT_TRUE(SendMessage(player->gameObject(), "WeaponRecoil"));
    EXPECT_NEAR(Vector3::Distance(hand->localPosition(), rest), 0.08f, 1e-4f);
    // A gun whose hand position does not exist: the event skips the hand and warns once.
    Held()->WeaponPositionID = 9;
    SendMessage(player->gameObject(), "WeaponRecoil");
    Frames(3);
    int warnings = 0;
    for (const auto& d : log.Diagnostics())
        if (d.find("hand position 9") != std::string::npos || d.find("WeaponPositionID 9") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 2);  // once from the player, once from the gun
}

}  // namespace
