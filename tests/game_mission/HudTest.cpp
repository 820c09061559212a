// The head-up display steps: the gun's name and ammunition, the watch-video offer, crosshair
// growth and scope, the health bar's easing, and the interaction text.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/animation/Animation.h"
#include "engine/ui/SpriteAtlas.h"

using namespace engine;

namespace {

using Hud = test::LevelFixture;

TEST_F(Hud, AmmunitionShowsMagazineAndReserveOrNoAmmoInRed) {
    // Either number alone is enough for the count to be shown, so 0/5 and 3/0 stay white; the red
    // text needs both to be gone, and a magazine of -1 counts as empty too.
    const struct {
        int magazine, reserve;
        const char* text;
        bool red;
    } rows[] = {
        {12, 240, "12/240", false},
        {0, 5, "0/5", false},
        {3, 0, "3/0", false},
        {0, 0, "No ammo", true},
        {-1, 0, "No ammo", true},
    };
    ASSERT_TRUE(LoadLevel());
    Step();
    // One gun serves the whole table and is only rewritten, so each later row also tests the
    // change from the one before.
    Weapon* gun = GiveGun(0, 0, "Shotgun");
    auto* pulse = game->watchVidBtn->GetComponent<Animation>();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        gun->BulletsAmounts = row.magazine;
        gun->TotalBullets = row.reserve;
        Step();
        EXPECT_EQ(game->BulletsCount->text, row.text);
        EXPECT_EQ(game->BulletsCount->color, row.red ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));
        EXPECT_EQ(game->WeaponName->text, "Shotgun");
        EXPECT_EQ(game->watchVidBtn->interactable, row.red);
        EXPECT_EQ(pulse->IsPlaying("Watch video"), row.red);
    }
    // The last row has left the offer lit and pulsing, so this tests that an empty hand switches
    // them off, not merely that it leaves them off.
    Player()->WeaponInUse = nullptr;
    Step();
    EXPECT_EQ(game->BulletsCount->text, "");
    EXPECT_EQ(game->WeaponName->text, "");
    EXPECT_FALSE(game->watchVidBtn->interactable);
    EXPECT_FALSE(pulse->IsPlaying("Watch video"));
}

TEST_F(Hud, TheRewardRefillsTheGunInHand) {
    ASSERT_TRUE(LoadLevel());
    Step();
    Weapon* gun = GiveGun(0, 0);
    // Called directly, with no advert: the reward itself sets the gun to 3 and 600, and a further
    // step is run for the text to follow.
    game->BulletsReward();
    EXPECT_EQ(gun->BulletsAmounts, 3);
    EXPECT_EQ(gun->TotalBullets, 600);
    EXPECT_EQ(gun->BulletsPerMagazine, 3);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::IsRewarded), 1);
    Step();
    EXPECT_EQ(game->BulletsCount->text, "3/600");
}

TEST_F(Hud, ShotErrorWidensTheCrosshairWhichEasesBack) {
    ASSERT_TRUE(LoadLevel());
    Step();
    Weapon* gun = GiveGun(10, 100);
    gun->ShotErrorProbability = 0.5f;
    Step();
    // Grown by 0.5 x 3 x 0.15 this frame; the scale shows it from the next one.
    EXPECT_NEAR(game->CurrentSize, 1.f + 0.225f, 1e-5f);
    // With the error back at 0 nothing is added, so this step eases at 5 per second alone: 1.225 -
    // 0.225 / 12 = 1.20625.
    gun->ShotErrorProbability = 0.f;
    Step();
    const float eased = 1.225f + (1.f - 1.225f) * (5.f / 60.f);
    EXPECT_NEAR(game->Crosshair->transform()->localScale().x, eased, 1e-5f);
    // Each step keeps 11/12 of the excess, so after 120 of them far less than 0.001 is left.
    Step(120);
    EXPECT_NEAR(game->CurrentSize, 1.f, 1e-3f);
}

TEST_F(Hud, TheScopeShowsOnlyWhileAimingAScopedGun) {
    ASSERT_TRUE(LoadLevel());
    Step();
    Weapon* gun = GiveGun(5, 20, "Sniper");
    std::string error;
    auto scopeArt = Assets::Load<Sprite>("sprites/hud.json#ScopeOverlay", error);
    ASSERT_TRUE(scopeArt) << error;
    // The first row meets all three conditions and each other row drops just one of them, so a
    // failure points at the condition that is ignored.
    const struct {
        const char* what;
        bool aiming;
        WeaponAimMode mode;
        bool texture;
        bool scope;
    } rows[] = {
        {"aiming a scoped gun", true, WeaponAimMode::Scope, true, true},
        {"not aiming", false, WeaponAimMode::Scope, true, false},
        {"aiming a gun that comes closer instead", true, WeaponAimMode::CameraApproach, true, false},
        {"a scoped gun without a scope picture", true, WeaponAimMode::Scope, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Player()->IsAiming = row.aiming;
        gun->AimMode = row.mode;
        // The picture is cleared before it is set again, or a row without one would inherit the
        // previous row's.
        gun->ScopeTexture = {};
        if (row.texture) gun->ScopeTexture.asset = scopeArt, gun->ScopeTexture.path = "sprites/hud.json#ScopeOverlay";
        Step();
        EXPECT_EQ(Active("HUD/Scope"), row.scope);
        if (row.scope) {
            EXPECT_EQ(game->Scope->sprite.get(), scopeArt.get());
        }
    }
}

TEST_F(Hud, CrosshairVisibilityFollowsTheTwoHidingFlags) {
    const struct {
        const char* what;
        bool hiddenWhenDriving, hiddenAllUiWhenDie, aiming, driving, shown;
    } rows[] = {
        {"on foot", true, true, false, false, true},
        {"driving", true, true, false, true, false},
        {"aiming with both flags hides it", true, true, true, false, false},
        {"only the death flag hides it always", false, true, false, false, false},
        {"neither flag leaves it alone", false, false, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The level is loaded anew for each row because a hidden crosshair could carry over, and
        // the last row expects it untouched from its shown state.
        ASSERT_TRUE(LoadLevel());
        game->HiddenWhenDriving = row.hiddenWhenDriving;
        game->HiddenAllUiWhenDie = row.hiddenAllUiWhenDie;
        Step();
        Player()->IsAiming = row.aiming;
        Player()->IsDriving = row.driving;
        Step(2);
        EXPECT_EQ(Active("HUD/Crosshair"), row.shown);
    }
}

TEST_F(Hud, HealthBarEasesTowardTheHealthAtTenPerSecond) {
    ASSERT_TRUE(LoadLevel());
    game->HealthBar->SetFillAmount(1.f);
    Player()->Health = 35.f;
    Step();
    // One step covers 10/60 of the gap: 35 health is a fill of 0.35, so the bar goes from 1 to 1 -
    // 0.65 / 6, about 0.8917.
    const float k = 10.f / 60.f;
    EXPECT_NEAR(game->HealthBar->fillAmount(), 1.f + (0.35f - 1.f) * k, 1e-5f);
    Step(120);
    EXPECT_NEAR(game->HealthBar->fillAmount(), 0.35f, 1e-3f);
}

TEST_F(Hud, InteractionTextNamesWhatTheButtonWouldDo) {
    const struct {
        bool pickup, vehicle;
        const char* text;
    } rows[] = {
        {false, false, ""},
        {true, false, "Pick up weapon"},
        {false, true, "Drive the vehicle"},
        {true, true, "Drive the vehicle"},
    };
    ASSERT_TRUE(LoadLevel());
    Step();
    // Both flags are written in each row, so neither leaks into the next; with both set, as in the
    // last row, the vehicle's text wins.
    for (const auto& row : rows) {
        Player()->ToPickupWeapon = row.pickup;
        Player()->ToEnterVehicle = row.vehicle;
        Step();
        EXPECT_EQ(game->InteractText->text, row.text);
    }
}

}  // namespace
