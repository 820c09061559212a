// Readiness, spread, the shot, casings, recoil and the reload arithmetic of a gun.
#include "game/weapons/Weapon.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/camera/CamPivotController.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/WeaponAimRotationCenter.h"

using namespace engine;

BRAWLER_ENUM(WeaponFireMode, "WeaponFireMode", {{"Auto", 0}, {"SemiAuto", 1}, {"BoltAction", 2}, {"Shotgun", 3}});
BRAWLER_ENUM(WeaponAimMode, "WeaponAimMode", {{"None", 0}, {"CameraApproach", 1}, {"Scope", 2}});

BRAWLER_COMPONENT(Weapon, Component) {
    r.Field("CrosshairHitMask", &Weapon::CrosshairHitMask);
    r.Field("WeaponAimPositions", &Weapon::WeaponAimPositions);
    r.Field("MyPivotCamera", &Weapon::MyPivotCamera);
    r.Field("MyCamera", &Weapon::MyCamera);
    r.Field("WeaponName", &Weapon::WeaponName);
    r.Field("WeaponSwitchID", &Weapon::WeaponSwitchID);
    r.Field("WeaponPositionID", &Weapon::WeaponPositionID);
    r.Field("Unlocked", &Weapon::Unlocked);
    r.Field("BulletsPerMagazine", &Weapon::BulletsPerMagazine);
    r.Field("TotalBullets", &Weapon::TotalBullets);
    r.Field("BulletsAmounts", &Weapon::BulletsAmounts);
    r.Field("Fire_Rate", &Weapon::Fire_Rate);
    r.Field("CurrentFireRateToShoot", &Weapon::CurrentFireRateToShoot);
    r.Field("Precision", &Weapon::Precision);
    r.Field("LossOfAccuracyPerShot", &Weapon::LossOfAccuracyPerShot);
    r.Field("ShotErrorProbability", &Weapon::ShotErrorProbability);
    r.Field("BulletPrefab", &Weapon::BulletPrefab);
    r.Field("MuzzleFlashParticlePrefab", &Weapon::MuzzleFlashParticlePrefab);
    r.Field("Shoot_Position", &Weapon::Shoot_Position);
    r.Field("FireMode", &Weapon::FireMode);
    r.Field("AimMode", &Weapon::AimMode);
    r.Field("CameraAimingPosition", &Weapon::CameraAimingPosition);
    r.Field("ScopeTexture", &Weapon::ScopeTexture);
    r.Field("CameraFOV", &Weapon::CameraFOV);
    r.Field("CanShoot", &Weapon::CanShoot);
    r.Field("IsShooted", &Weapon::IsShooted);
    r.Field("GenerateProceduralAnimation", &Weapon::GenerateProceduralAnimation);
    r.Field("RecoilForce", &Weapon::RecoilForce);
    r.Field("RecoilForceRotation", &Weapon::RecoilForceRotation);
    r.Field("GunSlider", &Weapon::GunSlider);
    r.Field("SliderMovementOffset", &Weapon::SliderMovementOffset);
    r.Field("SliderStartLocalPosition", &Weapon::SliderStartLocalPosition);
    r.Field("BulletCasingPrefab", &Weapon::BulletCasingPrefab);
    r.Field("IK_Position_LeftHand", &Weapon::IK_Position_LeftHand);
    r.Field("ShootAudio", &Weapon::ShootAudio);
    r.Field("ReloadAudio", &Weapon::ReloadAudio);

    r.Method("WeaponControl", &Weapon::WeaponControl);
    r.Method("ProceduralAnimation", &Weapon::ProceduralAnimation);
    r.Method("PullTrigger", &Weapon::PullTrigger);
    r.Method("Shot", &Weapon::Shot);
    r.Method("EmitBulletCasing", &Weapon::EmitBulletCasing);
    r.Method("WeaponRecoil", &Weapon::WeaponRecoil);
    r.Method("Reload", &Weapon::Reload);
}

namespace {
enum WarnBits : unsigned {
    kNoCamera = 1u << 0,
    kNoMuzzle = 1u << 1,
    kNoBullet = 1u << 2,
    kNoFlash = 1u << 3,
    kNoAudio = 1u << 4,
    kNoHand = 1u << 5,
    kNoBulletComponent = 1u << 6,
};
}  // namespace

Weapon* Weapon::Instance() {
    if (!instance) instance = FindObjectOfType<Weapon>();
    return instance.get();
}

void Weapon::WarnOnce(unsigned bit, const std::string& what) {
    if (warned_ & bit) return;
    warned_ |= bit;
    Diag::Warning("Weapon on '" + transform()->Path() + "': " + what);
}

// ---------------------------------------------------------------------------------------------
// Start and the frame step

void Weapon::Start() {
    MyPivotCamera = FindObjectOfType<CamPivotController>();
    MyCamera = nullptr;
    if (MyPivotCamera && MyPivotCamera->mCamera) MyCamera = MyPivotCamera->mCamera->transform();
    // A scene without a rig (viewers, tests) still aims with whatever camera renders it.
    if (!MyCamera) {
        const auto& cameras = Camera::allCameras();
        if (!cameras.empty()) MyCamera = cameras.front()->transform();
    }
    WeaponAimPositions = FindObjectOfType<WeaponAimRotationCenter>();
    if (ThirdPersonController* player = FindObjectOfType<ThirdPersonController>())
        CrosshairHitMask = player->CrosshairHitMask;
    if (GunSlider) SliderStartLocalPosition = GunSlider->localPosition();
    CurrentFireRateToShoot = Fire_Rate;
    audio_ = GetComponent<AudioSource>();
}

void Weapon::Update() {
    WeaponControl();
    if (GenerateProceduralAnimation) ProceduralAnimation();
}

void Weapon::WeaponControl() {
    const float dt = Time::deltaTime();
    if (!CanShoot) {
        CurrentFireRateToShoot += dt;
        if (CurrentFireRateToShoot >= Fire_Rate) {
            CurrentFireRateToShoot = 0.f;
            CanShoot = true;
            IsShooted = false;
        }
    }
    // A magazine driven below zero by a direct Shot is as empty as zero.
    if (BulletsAmounts <= 0) {
        CanShoot = false;
        CurrentFireRateToShoot = 0.f;
    }
    ShotErrorProbability = Mathf::Lerp(ShotErrorProbability, 0.f, Mathf::Clamp01(Precision * dt));
}

Transform* Weapon::HandPosition() {
    WeaponAimRotationCenter* c = WeaponAimPositions.get();
    Transform* h = c ? c->PositionTransform(WeaponPositionID) : nullptr;
    if (!h)
        WarnOnce(kNoHand, "WeaponPositionID " + std::to_string(WeaponPositionID) +
                              " names no hand position (WeaponAimPositions " +
                              (c ? "has " + std::to_string(c->WeaponPositionTransform.size()) + " entries" : "is not set") +
                              "); recoil and its return are skipped");
    return h;
}

void Weapon::ProceduralAnimation() {
    const float dt = Time::deltaTime();
    if (Transform* h = HandPosition()) {
        const WeaponAimRotationCenter& c = *WeaponAimPositions;
        const size_t i = static_cast<size_t>(WeaponPositionID);
        h->SetLocalPosition(Vector3::Lerp(h->localPosition(), c._storedLocalPositions[i], Mathf::Clamp01(20.f * dt)));
        h->SetLocalRotation(Quaternion::Lerp(h->localRotation(), c._storedLocalRotations[i], 20.f * dt));
    }
    if (GunSlider && BulletsAmounts >= 1 && FireMode != WeaponFireMode::BoltAction)
        GunSlider->SetLocalPosition(
            Vector3::MoveTowards(GunSlider->localPosition(), SliderStartLocalPosition, 0.35f * dt));
}

// ---------------------------------------------------------------------------------------------
// Firing

void Weapon::PullTrigger() {
    if (!CanShoot) return;
    Shot();
    IsShooted = true;
}

Vector3 Weapon::RayOrigin() const {
    const float distance = MyPivotCamera ? MyPivotCamera->Distance : 0.f;
    return MyCamera->position() + MyCamera->forward() * (distance * 0.5f);
}

void Weapon::SpawnBullet(const Vector3& at, const Quaternion& rotation, bool hit, const Vector3& point,
                         const Vector3& normal) {
    if (!BulletPrefab) {
        WarnOnce(kNoBullet, "BulletPrefab is not set; shots spawn no bullet");
        return;
    }
    GameObject* go = Instantiate(BulletPrefab, at, rotation);
    if (!go) return;
    if (Bullet* b = go->GetComponent<Bullet>()) {
        b->FinalPoint = hit ? point : Vector3::zero();
        b->DestroyBulletRotation = hit ? normal : Vector3::zero();
    } else {
        WarnOnce(kNoBulletComponent, "BulletPrefab '" + BulletPrefab.path + "' has no Bullet component");
    }
    Destroy(go, 10.f);
}

void Weapon::FireOne(const Vector3& direction, bool pellet) {
    RaycastHit hit;
    const bool gotHit = Physics::Raycast(RayOrigin(), direction, hit, kShotRange, CrosshairHitMask,
                                         QueryTriggerInteraction::Ignore);
    const float L = LossOfAccuracyPerShot;
    if (!Shoot_Position) {
        WarnOnce(kNoMuzzle, "Shoot_Position is not set; shots spawn no bullet and no flash");
        if (!pellet) ShotErrorProbability += L;
        return;
    }
    Quaternion rotation;
    if (gotHit) {
        Shoot_Position->LookAt(hit.point);
        rotation = Shoot_Position->rotation();
    } else if (pellet) {
        Quaternion q = MyCamera->rotation();
        q.x += Random::Range(-L, L);
        q.y += Random::Range(-L, L);
        q.z += Random::Range(-L, L);
        q.w += Random::Range(-L, L);
        rotation = q.Normalized();
    } else {
        Shoot_Position->SetRotation(MyCamera->rotation());
        rotation = Shoot_Position->rotation();
    }
    // The spread grows after the ray, so the first shot of a rested gun flies straight.
    if (!pellet) ShotErrorProbability += L;
    SpawnBullet(Shoot_Position->position(), rotation, gotHit, hit.point, hit.normal);
}

void Weapon::Shot() {
    if (!MyCamera) {
        WarnOnce(kNoCamera, "no view camera to aim with; the shot only spends its bullet");
    } else if (FireMode == WeaponFireMode::Shotgun) {
        const float L = LossOfAccuracyPerShot;
        for (int p = 0; p < kShotgunPellets; ++p) {
            Vector3 r;
            r.x = Random::Range(-L, L);
            r.y = Random::Range(-L, L);
            r.z = Random::Range(-L, L);
            ShotErrorProbability += L * 5.f;
            FireOne(MyCamera->forward() + r, true);
        }
    } else {
        const float s = ShotErrorProbability;
        Vector3 r;
        r.x = Random::Range(-0.5f * s, 0.5f * s);
        r.y = Random::Range(-0.5f * s, 0.5f * s);
        r.z = Random::Range(-0.5f * s, 0.5f * s);
        FireOne(MyCamera->forward() + r, false);
        if (FireMode == WeaponFireMode::Auto || FireMode == WeaponFireMode::SemiAuto) EmitBulletCasing();
    }

    IsShooted = true;
    if (Shoot_Position && MyCamera) Shoot_Position->SetRotation(MyCamera->rotation());
    if (!MuzzleFlashParticlePrefab) {
        WarnOnce(kNoFlash, "MuzzleFlashParticlePrefab is not set; shots show no flash");
    } else if (Shoot_Position) {
        if (GameObject* flash = Instantiate(MuzzleFlashParticlePrefab, Shoot_Position->position(),
                                            Shoot_Position->rotation(), transform()))
            Destroy(flash, 2.f);
    }
    BulletsAmounts -= 1;
    CurrentFireRateToShoot = 0.f;
    CanShoot = false;
    if (GenerateProceduralAnimation) {
        if (GunSlider) GunSlider->SetLocalPosition(SliderStartLocalPosition - Vector3(0, 0, SliderMovementOffset));
        Invoke("WeaponRecoil", 0.06f);
    }
    if (ShootAudio) {
        if (!audio_) audio_ = GetComponent<AudioSource>();
        if (audio_) {
            audio_->pitch = Random::Range(0.9f, 1.1f);
            audio_->PlayOneShot(ShootAudio);
        } else {
            WarnOnce(kNoAudio, "the gun object has no AudioSource; its sounds are not played");
        }
    }
}

void Weapon::EmitBulletCasing() {
    if (!BulletCasingPrefab || !GunSlider) return;
    if (GameObject* casing = Instantiate(BulletCasingPrefab, GunSlider->position(), transform()->rotation()))
        Destroy(casing, 5.f);
}

void Weapon::WeaponRecoil() {
    Transform* h = HandPosition();
    if (!h) return;
    h->Translate(Vector3(0, 0, -RecoilForce), Space::Self);
    h->Rotate(Vector3::up(), -RecoilForceRotation, Space::Self);
    if (MyPivotCamera) MyPivotCamera->Shake(RecoilForce * 20.f);
}

// ---------------------------------------------------------------------------------------------
// Reload

void Weapon::ReloadCounts(int& magazine, int& reserve, int magazineSize) {
    if (magazine >= magazineSize) return;
    if (reserve >= magazineSize) {
        magazine = magazineSize;
        reserve -= magazineSize;
    } else {
        magazine = reserve;
        reserve = 0;
    }
}

void Weapon::Reload() {
    ReloadCounts(BulletsAmounts, TotalBullets, BulletsPerMagazine);
    if (!ReloadAudio) return;
    if (!audio_) audio_ = GetComponent<AudioSource>();
    if (audio_) audio_->PlayOneShot(ReloadAudio);
    else WarnOnce(kNoAudio, "the gun object has no AudioSource; its sounds are not played");
}
