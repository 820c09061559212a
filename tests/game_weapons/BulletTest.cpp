#include "WeaponFixture.h"
#include "game/weapons/AddForceAndAngularVelocity.h"
#include "game/weapons/AmmoBox.h"

using namespace engine;

namespace {

using BulletTest = test::WeaponFixture;

struct TravelCase {
    const char* name;
    const char* mode;
    float velocity;  // m/s
    int maxFrames;   // physics steps until the impact, at most
    bool hole;
};

class TravelTest : public test::WeaponFixture, public ::testing::WithParamInterface<TravelCase> {};

// Fired by a gun at a crate 10 m ahead: each kind of bullet gets there, leaves one impact effect
// at the hit point and (unless physical) one hole standing on the surface, parented to the crate.
TEST_P(TravelTest, EachModeReachesTheTargetPointAndLeavesOneHoleOnTheHitObject) {
    const TravelCase& c = GetParam();
    ShootingRange();
    GameObject* crate = Box("Crate", {0, kEyeY, 10.5f}, {1, 1, 1}, "Default");
    Weapon* w = Gun("Gun", WeaponFireMode::Auto, c.mode);
    w->BulletPrefab->root()->GetComponent<Bullet>()->BulletVelocity = c.velocity;
    Frames(1);
    w->Shot();
    auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    const Vector3 target = bullets[0]->FinalPoint;
    EXPECT_NEAR(target.z, 10.f, 1e-3f);
    int frames = 0;
    while (!Bullets().empty() && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(Bullets().empty()) << "still flying after " << frames << " frames";
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_EQ(Count("Impact"), 1);
    std::vector<GameObject*> holes;
    for (GameObject* go : scene->ObjectsInOrder(true))
        if (go->name() == "Bullet Hole(Clone)") holes.push_back(go);
    if (!c.hole) {
        EXPECT_TRUE(holes.empty());
        return;
    }
    ASSERT_EQ(holes.size(), 1u);
    Transform* h = holes[0]->transform();
    EXPECT_EQ(h->parent(), crate->transform());
    EXPECT_LT(Vector3::Distance(h->position(), target + Vector3(0, 0, -0.001f)), 1e-3f);
    EXPECT_LT(Vector3::Angle(h->up(), Vector3(0, 0, -1)), 0.5f);
    // The hole moves with what it sticks to, and goes after its 10 s.
    crate->transform()->SetPosition(crate->transform()->position() + Vector3(3, 0, 0));
    EXPECT_NEAR(h->position().x, target.x + 3.f, 1e-3f);
    Seconds(10.2f);
    EXPECT_EQ(Count("Bullet Hole"), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TravelTest,
                         ::testing::Values(TravelCase{"Teleport", "Teleport", 100.f, 2, true},
                                           // 10 m at 2 m per step: five steps, then the contact
                                           TravelCase{"Calculated", "Calculated", 100.f, 8, true},
                                           TravelCase{"Physics", "Physics", 100.f, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletTest, ACalculatedBulletWithoutSpeedStaysUntilTheGunRemovesIt) {
    ShootingRange();
    Weapon* w = Gun("Gun", WeaponFireMode::Auto, "Calculated");
    w->BulletPrefab->root()->GetComponent<Bullet>()->BulletVelocity = 0.f;
    Frames(1);
    w->Shot();
    auto b = Bullets();
    ASSERT_EQ(b.size(), 1u);
    const Vector3 start = b[0]->transform()->position();
    Seconds(5.f);
    ASSERT_EQ(Bullets().size(), 1u);
    EXPECT_LT(Vector3::Distance(Bullets()[0]->transform()->position(), start), 1e-4f);
    Seconds(5.2f);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_EQ(Count("Impact"), 0);
}

// Into the sky: no target, so the bullet flies straight along its own forward axis and, when it
// finally touches something, makes its impact where it is.
TEST_F(BulletTest, ABulletWithoutTargetFliesStraightAndImpactsWhereItTouches) {
    ShootingRange();
    Weapon* w = Gun("Gun", WeaponFireMode::Auto, "Calculated");
    w->BulletPrefab->root()->GetComponent<Bullet>()->BulletVelocity = 50.f;
    DestroyImmediate(wall);
    Frames(1);
    w->Shot();
    Bullet* b = Bullets().at(0);
    EXPECT_TRUE(b->FinalPoint == Vector3::zero());
    const Vector3 start = b->transform()->position();
    Frames(10);
    const Vector3 moved = b->transform()->position() - start;
    EXPECT_NEAR(moved.magnitude(), 50.f * kStep * 10, 0.05f);
    EXPECT_LT(Vector3::Angle(moved, camera->forward()), 0.1f);
    // Something moves into its way (the gun's ray could not have known).
    GameObject* late = Box("Late Wall", b->transform()->position() + Vector3(0, 0, 3), {4, 4, 0.5f}, "Walls");
    (void)late;
    Frames(10);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_EQ(Count("Impact"), 1);
    EXPECT_EQ(Count("Bullet Hole"), 1);
}

// Other bullets and the player are passed through; anything else stops the bullet.
TEST_F(BulletTest, BulletsAndThePlayerArePassedThrough) {
    ShootingRange();
    Player({0, 0.02f, 5});
    Weapon* w = Gun("Gun", WeaponFireMode::Auto, "Calculated");
    w->CrosshairHitMask = LayerMask::GetMask({"Walls"});  // the ray sees only the wall
    w->BulletPrefab->root()->GetComponent<Bullet>()->BulletVelocity = 30.f;
    Frames(1);
    camera->SetPosition({0, 1.f, 0});
    w->Shoot_Position->SetPosition({0, 1.f, 0.5f});
    w->Shot();
    Bullet* b = Bullets().at(0);
    // Through the player's capsule at z = 5 and on to the wall.
    Seconds(0.3f);
    ASSERT_EQ(Bullets().size(), 1u);
    EXPECT_GT(b->transform()->position().z, 6.f);
    EXPECT_EQ(Count("Impact"), 0);
    Seconds(1.f);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_EQ(Count("Impact"), 1);
}

struct BoxCase {
    const char* name;
    int boxId;
    int gunId;
    bool armed;
    int entries;
    int wantAdded;
    bool boxStays;
};

class AmmoBoxTest : public test::WeaponFixture, public ::testing::WithParamInterface<BoxCase> {};

// The player walks through the box (its trigger on the street) as many times as the case says.
TEST_P(AmmoBoxTest, AddsReserveToTheGunInTheHand) {
    const BoxCase& c = GetParam();
    ShootingRange();
    DestroyImmediate(wall);
    ArmedPlayer({true});
    GameObject* boxObject = Make("Ammo Box");
    boxObject->transform()->SetPosition({0, 0.5f, 3});
    auto* trigger = boxObject->AddComponent<BoxCollider>();
    trigger->size = {1, 1, 1};
    trigger->isTrigger = true;
    auto* box = boxObject->AddComponent<AmmoBox>();
    box->WeaponSwitchID = c.boxId;
    box->AmmoCount = 32;
    player->Weapons[0]->WeaponSwitchID = c.gunId;
    Frames(2);
    if (c.armed) Tap("Next");
    const int before = player->Weapons[0]->TotalBullets;
    for (int i = 0; i < c.entries; ++i) {
        body->MovePosition({0, 0.02f, 0});
        Frames(2);
        body->MovePosition({0, 0.02f, 3});
        Frames(2);
        body->MovePosition({0, 0.02f, 6});
        Frames(2);
    }
    EXPECT_EQ(player->Weapons[0]->TotalBullets - before, c.wantAdded);
    EXPECT_EQ(FindGameObject("Ammo Box") != nullptr, c.boxStays);
}

INSTANTIATE_TEST_SUITE_P(Table, AmmoBoxTest,
                         ::testing::Values(BoxCase{"ItsOwnGunTakesItOnce", 2, 2, true, 2, 32, false},
                                           BoxCase{"TheBoxForEveryGunGivesOnEveryEntry", -1, 0, true, 2, 64, true},
                                           BoxCase{"AnotherGunsBoxStays", 3, 0, true, 1, 0, true},
                                           BoxCase{"UnarmedChangesNothing", -1, 0, false, 1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletTest, RandomKickAndSpinStayWithinTheirRanges) {
    ShootingRange();
    auto prefab = MakePrefab("test/random.json", R"({"root": {"name": "Spinner", "components": [
        {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false}}, {"type": "SphereCollider"},
        {"type": "AddForceAndAngularVelocity", "fields": {"GenerateRandomForce": true, "RandomForceRange": 2,
          "GenerateRandomAngularVelocity": true, "RandomAngularVelocityRange": 3}}]}})");
    float widest = 0.f;
    for (int i = 0; i < 10; ++i) {
        GameObject* go = Instantiate(prefab, {float(i) * 3.f, 20, 0}, Quaternion::identity());
        Frames(1);
        auto* k = go->GetComponent<AddForceAndAngularVelocity>();
        for (float v : {k->Force.x, k->Force.y, k->Force.z}) {
            EXPECT_LE(std::fabs(v), 2.f);
            widest = std::max(widest, std::fabs(v));
        }
        for (float v : {k->AngularVelocity.x, k->AngularVelocity.y, k->AngularVelocity.z}) EXPECT_LE(std::fabs(v), 3.f);
        EXPECT_LT(Vector3::Distance(go->GetComponent<Rigidbody>()->angularVelocity(), k->AngularVelocity), 0.05f);
    }
    EXPECT_GT(widest, 0.5f);
}

}  // namespace
