#include <cmath>

#include "WeaponFixture.h"

using namespace engine;

namespace {

using WeaponTest = test::WeaponFixture;

struct ReloadCase {
    const char* name;
    int magazine, reserve, size;
    int wantMagazine, wantReserve;
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadTest : public test::WeaponFixture, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, MovesAFullMagazineOrTheWholeReserveAndPlaysTheSoundAlways) {
    const ReloadCase& c = GetParam();
    ShootingRange();
    Weapon* w = Gun("Rifle", WeaponFireMode::Auto);
    w->BulletsAmounts = c.magazine;
    w->TotalBullets = c.reserve;
    w->BulletsPerMagazine = c.size;
    Frames(1);
    AudioPlayLog plays;
    w->Reload();
    EXPECT_EQ(w->BulletsAmounts, c.wantMagazine);
    EXPECT_EQ(w->TotalBullets, c.wantReserve);
    EXPECT_EQ(plays.Clips(), std::vector<std::string>{"reload"});
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ReloadTest,
    ::testing::Values(
        // The rest of the magazine is dropped, not returned to the reserve.
        ReloadCase{"HalfFullFromABigReserve", 5, 100, 10, 10, 90},
        // The magazine is set to what the reserve holds, not topped up by it.
        ReloadCase{"HalfFullFromASmallReserve", 5, 3, 10, 3, 0},
        ReloadCase{"ReserveOfExactlyOneMagazine", 0, 10, 10, 10, 0},
        ReloadCase{"FullMagazineChangesNothing", 10, 50, 10, 10, 50},
        ReloadCase{"NoReserveEmptiesTheMagazine", 4, 0, 10, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RateCase {
    const char* name;
    WeaponFireMode mode;
    float fireRate;
    int bulletsPerShot;
    bool casing;
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class FireRateTest : public test::WeaponFixture, public ::testing::WithParamInterface<RateCase> {};

// The trigger held every frame fires once per Fire_Rate; each shot spends one bullet whatever the
// number of pellets, and only the auto and semi-auto guns eject their casing themselves.
TEST_P(FireRateTest, AHeldTriggerFiresOncePerFireRate) {
    const RateCase& c = GetParam();
    ShootingRange();
    Weapon* w = Gun("Gun", c.mode);
    w->Fire_Rate = c.fireRate;
    w->BulletsAmounts = w->BulletsPerMagazine = 100;
    w->LossOfAccuracyPerShot = 0.01f;
    Frames(1);
    // Start counts up from Fire_Rate, so the gun is ready on its first frame.
    EXPECT_TRUE(w->CanShoot);
    int shots = 0, bullets = 0, casings = 0;
    std::vector<int> shotFrames;
    for (int f = 0; f < 100; ++f) {
        const int before = w->BulletsAmounts;
        w->PullTrigger();
        if (w->BulletsAmounts != before) {
            ++shots;
            shotFrames.push_back(f);
            EXPECT_FALSE(w->CanShoot);
            EXPECT_TRUE(w->IsShooted);
            bullets += static_cast<int>(Bullets().size());
            casings += Count("Casing");
        }
        Frames(1);
    }
    // 2 s of 0.02 s frames: the gun is ready again after ceil(Fire_Rate / 0.02) frames.
    const int interval = static_cast<int>(std::ceil(c.fireRate / kStep - 1e-3f));
    for (size_t i = 1; i < shotFrames.size(); ++i) {
        const int gap = shotFrames[i] - shotFrames[i - 1];
        EXPECT_GE(gap, interval) << "shot " << i;
        EXPECT_LE(gap, interval + 1) << "shot " << i;
    }
    EXPECT_EQ(w->BulletsAmounts, 100 - shots);
    EXPECT_GE(shots, 100 / (interval + 1));
    // Bullets die on the wall within a few frames, so each shot's own bullets are counted fresh.
    EXPECT_EQ(Count("Muzzle Flash") > 0, true);
    EXPECT_GE(bullets, shots * c.bulletsPerShot);
    if (c.casing) EXPECT_GT(casings, 0);
    else EXPECT_EQ(casings, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FireRateTest,
                         ::testing::Values(RateCase{"Auto", WeaponFireMode::Auto, 0.1f, 1, true},
                                           RateCase{"SemiAuto", WeaponFireMode::SemiAuto, 0.3f, 1, true},
                                           RateCase{"BoltAction", WeaponFireMode::BoltAction, 1.0f, 1, false},
                                           RateCase{"Shotgun", WeaponFireMode::Shotgun, 0.8f, 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponTest, AnEmptyMagazineIsNeverReadyUntilRefilled) {
    ShootingRange();
    Weapon* w = Gun("Pistol", WeaponFireMode::SemiAuto);
    w->BulletsAmounts = 1;
    w->Fire_Rate = 0.1f;
    Frames(1);
    w->PullTrigger();
    EXPECT_EQ(w->BulletsAmounts, 0);
    Frames(30);
    EXPECT_FALSE(w->CanShoot);
    w->PullTrigger();
    EXPECT_EQ(w->BulletsAmounts, 0);
    w->Reload();
    ASSERT_EQ(w->BulletsAmounts, 10);
    // Ready Fire_Rate after the refill, counted from zero.
    Frames(4);
    EXPECT_FALSE(w->CanShoot);
    Frames(2);
    EXPECT_TRUE(w->CanShoot);
}

// A rested gun shoots exactly along the camera; the spread then scatters the next shot within
// half of itself on each axis and falls back at Precision per second.
TEST_F(WeaponTest, SpreadGrowsPerShotScattersTheNextAndRecovers) {
    ShootingRange();
    Weapon* w = Gun("Rifle", WeaponFireMode::Auto);
    w->LossOfAccuracyPerShot = 0.05f;
    w->Precision = 0.5f;
    Frames(1);
    w->Shot();
    std::vector<Bullet*> b = Bullets();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0]->FinalPoint.x, 0.f, 1e-4f);
    EXPECT_NEAR(b[0]->FinalPoint.y, kEyeY, 1e-4f);
    EXPECT_NEAR(b[0]->FinalPoint.z, kWallZ, 1e-3f);
    EXPECT_NEAR(b[0]->DestroyBulletRotation.z, -1.f, 1e-4f);
    EXPECT_FLOAT_EQ(w->ShotErrorProbability, 0.05f);
    EXPECT_FLOAT_EQ(w->crosshairSpread(), 0.05f);

    // Many second shots: each within the cone of +-0.025 per axis of the (unit) forward axis.
    float widest = 0.f;
    for (int i = 0; i < 40; ++i) {
        w->ShotErrorProbability = 0.05f;
        for (Bullet* old : Bullets()) DestroyImmediate(old->gameObject());
        w->Shot();
        b = Bullets();
        ASSERT_EQ(b.size(), 1u);
        const Vector3 p = b[0]->FinalPoint;
        // The hit lies on the wall along (r.x, r.y, 1 + r.z): its slope is bounded by the spread.
        const float slopeX = p.x / p.z, slopeY = (p.y - kEyeY) / p.z;
        EXPECT_LE(std::fabs(slopeX), 0.025f / 0.975f + 1e-4f);
        EXPECT_LE(std::fabs(slopeY), 0.025f / 0.975f + 1e-4f);
        widest = std::max(widest, std::max(std::fabs(slopeX), std::fabs(slopeY)));
    }
    EXPECT_GT(widest, 0.005f);  // it does scatter

    w->ShotErrorProbability = 1.f;
    Step(60, 1.0 / 60.0);
    EXPECT_NEAR(w->ShotErrorProbability, std::pow(1.f - 0.5f / 60.f, 60.f), 1e-3f);
}

TEST_F(WeaponTest, AShotgunBlastFiresSixScatteredPelletsAndAddsThirtyTimesTheLoss) {
    ShootingRange();
    Weapon* w = Gun("Shotgun", WeaponFireMode::Shotgun);
    w->LossOfAccuracyPerShot = 0.1f;
    Frames(1);
    AudioPlayLog plays;
    w->Shot();
    EXPECT_NEAR(w->ShotErrorProbability, 6 * 5 * 0.1f, 1e-4f);
    EXPECT_EQ(w->BulletsAmounts, 9);
    std::vector<Bullet*> pellets = Bullets();
    ASSERT_EQ(pellets.size(), static_cast<size_t>(Weapon::kShotgunPellets));
    int distinct = 0;
    for (size_t i = 0; i < pellets.size(); ++i) {
        const Vector3 p = pellets[i]->FinalPoint;
        ASSERT_FALSE(p == Vector3::zero()) << "pellet " << i << " missed the wall";
        // Scatter is +-L per axis regardless of the spread.
        EXPECT_LE(std::fabs(p.x / p.z), 0.1f / 0.9f + 1e-4f);
        if (i > 0 && !(p == pellets[0]->FinalPoint)) ++distinct;
    }
    EXPECT_GT(distinct, 0);
    EXPECT_EQ(Count("Casing"), 0);
    EXPECT_EQ(Count("Muzzle Flash"), 1);
    ASSERT_EQ(plays.events().size(), 1u);
    EXPECT_GE(plays.events()[0].pitch, 0.9f);
    EXPECT_LE(plays.events()[0].pitch, 1.1f);
}

TEST_F(WeaponTest, AMissGivesTheZeroPointAndTheCameraRotation) {
    ShootingRange();
    DestroyImmediate(wall);
    Weapon* w = Gun("Rifle", WeaponFireMode::Auto);
    Frames(1);
    camera->SetRotation(Quaternion::Euler(-10, 30, 0));
    w->Shot();
    auto b = Bullets();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(b[0]->FinalPoint == Vector3::zero());
    EXPECT_TRUE(b[0]->DestroyBulletRotation == Vector3::zero());
    EXPECT_LT(Quaternion::Angle(b[0]->transform()->rotation(), camera->rotation()), 0.01f);
}

TEST_F(WeaponTest, TheFlashRidesOnTheGunAndEverySpawnGoesOnTime) {
    ShootingRange();
    Weapon* w = Gun("Rifle", WeaponFireMode::Auto, "Calculated");
    w->BulletPrefab->root()->GetComponent<Bullet>()->BulletVelocity = 0.f;  // never arrives
    Frames(1);
    w->Shot();
    GameObject* flashObject = nullptr;
    for (GameObject* go : w->gameObject()->ChildObjects())
        if (go->name() == "Muzzle Flash(Clone)") flashObject = go;
    ASSERT_NE(flashObject, nullptr);
    EXPECT_LT(Vector3::Distance(flashObject->transform()->position(), w->Shoot_Position->position()), 1e-4f);
    EXPECT_EQ(Count("Casing"), 1);
    ASSERT_EQ(Bullets().size(), 1u);
    Seconds(2.1f);
    EXPECT_EQ(Count("Muzzle Flash"), 0);
    EXPECT_EQ(Count("Casing"), 1);
    Seconds(3.f);
    EXPECT_EQ(Count("Casing"), 0);
    EXPECT_EQ(Bullets().size(), 1u);
    Seconds(5.f);
    EXPECT_EQ(Bullets().size(), 0u);
}

// Recoil kicks the hand position back 0.06 s after the shot and the frame step brings it home;
// the breech jumps back and returns at 0.35 m/s unless the magazine is empty or the bolt works it.
TEST_F(WeaponTest, RecoilAndBreechKickAndReturn) {
    ShootingRange();
    WeaponAimRotationCenter* pivot = Pivot(2);
    Weapon* w = Gun("Rifle", WeaponFireMode::Auto);
    w->WeaponPositionID = 1;
    w->RecoilForce = 0.1f;
    w->RecoilForceRotation = 20.f;
    Frames(1);
    Transform* h = pivot->WeaponPositionTransform[1].get();
    const Vector3 rest = h->localPosition();
    const Vector3 sliderRest = w->GunSlider->localPosition();
    w->Shot();
    EXPECT_NEAR(w->GunSlider->localPosition().z, sliderRest.z - 0.04f, 1e-5f);
    Frames(2);  // 0.04 s: not yet
    EXPECT_LT(Vector3::Distance(h->localPosition(), rest), 1e-4f);
    Frames(1);  // 0.06 s: kicked after this frame's step, so by the whole RecoilForce
    const float kicked = Vector3::Distance(h->localPosition(), rest);
    EXPECT_NEAR(kicked, 0.1f, 1e-4f);
    EXPECT_GT(Quaternion::Angle(h->localRotation(), pivot->_storedLocalRotations[1]), 5.f);
    EXPECT_LT(Vector3::Distance(pivot->WeaponPositionTransform[0]->localPosition(), rest), 1e-5f);
    Seconds(0.5f);
    EXPECT_LT(Vector3::Distance(h->localPosition(), rest), 1e-3f);
    EXPECT_LT(Quaternion::Angle(h->localRotation(), pivot->_storedLocalRotations[1]), 0.2f);
    // 0.04 m at 0.35 m/s: home within 0.12 s, so well before now.
    EXPECT_LT(Vector3::Distance(w->GunSlider->localPosition(), sliderRest), 1e-5f);

    w->BulletsAmounts = 1;
    w->Shot();
    Seconds(0.5f);
    EXPECT_NEAR(w->GunSlider->localPosition().z, sliderRest.z - 0.04f, 1e-5f) << "empty: the breech stays back";

    w->BulletsAmounts = 5;
    w->FireMode = WeaponFireMode::BoltAction;
    w->GunSlider->SetLocalPosition(sliderRest);
    w->Shot();
    Seconds(0.5f);
    EXPECT_NEAR(w->GunSlider->localPosition().z, sliderRest.z - 0.04f, 1e-5f) << "bolt action: the breech stays back";
}

// Missing parts: the shot still spends its bullet and cools the gun; each missing part is named
// once, however many shots follow.
TEST_F(WeaponTest, MissingPartsSkipTheirStepAndWarnOnceEach) {
    ShootingRange();
    Pivot(1);
    GameObject* g = Make("Bare Gun");
    Weapon* w = g->AddComponent<Weapon>();
    w->ShootAudio = Clip("shot");
    w->WeaponPositionID = 3;  // the pivot has one entry
    w->Fire_Rate = 0.02f;
    Frames(1);
    AudioPlayLog plays;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w->CanShoot);
        w->PullTrigger();
        EXPECT_FALSE(w->CanShoot);
        Frames(5);
    }
    EXPECT_EQ(w->BulletsAmounts, 7);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_TRUE(plays.events().empty());
    const auto diags = log.Diagnostics();
    auto mentions = [&](const std::string& what) {
        int n = 0;
        for (const auto& d : diags)
            if (d.find("Bare Gun") != std::string::npos && d.find(what) != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(mentions("Shoot_Position"), 1);
    EXPECT_EQ(mentions("MuzzleFlashParticlePrefab"), 1);
    EXPECT_EQ(mentions("AudioSource"), 1);
    EXPECT_EQ(mentions("WeaponPositionID 3"), 1);

    // The gun from the scene data with its lists too short is as safe as one with none.
    GameObject* g2 = Make("Gun Without Pivot Lists");
    Weapon* w2 = g2->AddComponent<Weapon>();
    w2->WeaponPositionID = -1;
    Frames(1);
    w2->WeaponRecoil();
    w2->Reload();
    Frames(1);
}

TEST_F(WeaponTest, InstanceFindsTheFirstGunAndRefillsWhenItGoes) {
    ShootingRange();
    Weapon* a = Gun("A", WeaponFireMode::Auto);
    Weapon* b = Gun("B", WeaponFireMode::Auto);
    EXPECT_EQ(Weapon::Instance(), a);
    DestroyImmediate(a->gameObject());
    EXPECT_EQ(Weapon::Instance(), b);
}

TEST_F(WeaponTest, CasingsGetTheirKickAndSpin) {
    ShootingRange();
    Weapon* w = Gun("Pistol", WeaponFireMode::SemiAuto);
    Frames(1);
    w->EmitBulletCasing();
    GameObject* c = nullptr;
    for (GameObject* go : scene->ObjectsInOrder(true))
        if (go->name() == "Casing(Clone)") c = go;
    ASSERT_NE(c, nullptr);
    EXPECT_LT(Vector3::Distance(c->transform()->position(), w->GunSlider->position()), 1e-4f);
    Frames(1);
    auto* rb = c->GetComponent<Rigidbody>();
    // 0.05 N s on 0.02 kg to the gun's right: 2.5 m/s.
    EXPECT_GT(Vector3::Dot(rb->velocity(), w->transform()->right()), 1.5f);
    EXPECT_GT(rb->angularVelocity().magnitude(), 0.5f);
}

}  // namespace
