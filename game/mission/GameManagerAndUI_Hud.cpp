// The head-up display steps of the frame: crosshair and scope, the gun's name and ammunition,
// the health bar and the touch panels.
#include "engine/animation/Animation.h"
#include "engine/core/Mathf.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"

using namespace engine;

namespace {

const Color kAmmoWhite{1, 1, 1, 1};
const Color kNoAmmoRed{1, 0, 0, 1};
constexpr const char* kWatchVideoClip = "Watch video";

}  // namespace

void GameManagerAndUI::ControllCrosshair() {
    if (!ScaleCrosshairWithPrecision) return;
    Image* crosshair = Need(Crosshair, "Crosshair");
    ThirdPersonController* player = Need(PlayerCharacter, "PlayerCharacter");
    if (!crosshair || !player) return;
    // The clamp stops a long frame from overshooting: 0.02 s closes a tenth of the gap, and 0.2 s
    // or more lands exactly on the start size.
    CurrentSize += (CrosshairStartSize.x - CurrentSize) * Mathf::Clamp(5.f * Time::deltaTime(), 0.f, 1.f);
    crosshair->transform()->SetLocalScale({CurrentSize, CurrentSize, CurrentSize});

    Weapon* gun = player->WeaponInUse.get();
    // The shot error widens the crosshair from the next frame on, then it eases back.
    if (player->IsArmed && gun) CurrentSize += gun->ShotErrorProbability * 3.f * CrosshairSensibility;

    // A missing scope image skips only this block; the crosshair visibility below still runs.
    if (Image* scope = Need(Scope, "Scope")) {
        const bool scoped = player->IsArmed && player->IsAiming && gun && gun->AimMode == WeaponAimMode::Scope &&
                            gun->ScopeTexture;
        // The asset comparison keeps the sprite from being set again on every aimed frame.
        if (scoped && scope->sprite.asset != gun->ScopeTexture.asset) scope->SetSprite(gun->ScopeTexture.asset, gun->ScopeTexture.path);
        if (scope->gameObject()->activeSelf() != scoped) scope->gameObject()->SetActive(scoped);
    }

    GameObject* crosshairObject = crosshair->gameObject();
    // Aiming skips the driving rule even when it is enabled, so control then falls to the second
    // flag. With neither flag set, the crosshair object's active state is left alone.
    if (HiddenWhenDriving && !player->IsAiming) {
        // Active equal to driving means the state is the wrong way round, so SetActive runs only
        // on a change.
        if (crosshairObject->activeSelf() == player->IsDriving) crosshairObject->SetActive(!player->IsDriving);
    } else if (HiddenAllUiWhenDie) {
        if (crosshairObject->activeSelf()) crosshairObject->SetActive(false);
    }
}

// Each widget is optional: a missing one is skipped while the others still update. Without a gun
// both texts are emptied, so the last gun's name and count do not linger.
void GameManagerAndUI::DisplayWeaponInfo() {
    if (!DisplayWeaponInformation) return;
    ThirdPersonController* player = Need(PlayerCharacter, "PlayerCharacter");
    Text* count = Need(BulletsCount, "BulletsCount");
    Text* name = Need(WeaponName, "WeaponName");
    Button* watch = Need(watchVidBtn, "watchVidBtn");
    Animation* pulse = watch ? watch->GetComponent<Animation>() : nullptr;
    Weapon* gun = player ? player->WeaponInUse.get() : nullptr;

    bool offerVideo = false;
    if (gun) {
        // Reserve rounds count as ammunition: an empty magazine with 30 in reserve shows a white
        // "0/30" and offers no video.
        const bool hasAmmo = gun->TotalBullets > 0 || gun->BulletsAmounts > 0;
        if (count) {
            count->text = hasAmmo ? std::to_string(gun->BulletsAmounts) + "/" + std::to_string(gun->TotalBullets) : "No ammo";
            count->color = hasAmmo ? kAmmoWhite : kNoAmmoRed;
        }
        if (name) name->text = gun->WeaponName;
        offerVideo = !hasAmmo;
    } else {
        if (count) count->text.clear();
        if (name) name->text.clear();
    }
    if (watch) watch->interactable = offerVideo;
    if (pulse) {
        if (offerVideo) pulse->Play(kWatchVideoClip);  // keeps playing when it already does
        else if (pulse->IsPlaying(kWatchVideoClip)) pulse->Stop(kWatchVideoClip);
    }
}

void GameManagerAndUI::DisplayHealth() {
    if (!DisplayHeatlhBar) return;
    Image* bar = Need(HealthBar, "HealthBar");
    ThirdPersonController* player = Need(PlayerCharacter, "PlayerCharacter");
    if (!bar || !player) return;
    const float fill = bar->fillAmount();
    // The bar glides toward the health value: from a fill of 1 with health 50, a 0.02 s frame
    // moves it by a fifth of the gap, to 0.9.
    bar->SetFillAmount(fill + (player->Health / 100.f - fill) * Mathf::Clamp(10.f * Time::deltaTime(), 0.f, 1.f));
}

// Without touch controls this step only switches the whole panel off; it does not switch it on
// again when IsMobile turns true. The two button panels are exclusive, and a missing player counts
// as being on foot.
void GameManagerAndUI::MobileUI() {
    if (!ControlMobilePanels) return;
    if (!IsMobile) {
        if (GameObject* panel = MobileUIPanel.get(); panel && panel->activeSelf()) panel->SetActive(false);
        return;
    }
    const bool driving = PlayerCharacter && PlayerCharacter->IsDriving;
    if (GameObject* onFoot = MobileButtonsPanel.get(); onFoot && onFoot->activeSelf() == driving) onFoot->SetActive(!driving);
    if (GameObject* drive = MobileButtonsDrivingPanel.get(); drive && drive->activeSelf() != driving) drive->SetActive(driving);
}
