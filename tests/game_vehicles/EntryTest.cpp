// Getting into and out of the shipped car with the interact button, being held on the seat while
// it drives, the vehicle areas, and the zones that kill or knock the player down.
#include <gtest/gtest.h>

#include <algorithm>

#include "CharacterFixture.h"

using namespace engine;

namespace {

class Entry : public test::CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200}, "Terrain", "Asphalt");
        Level();
    }
    void Interact() {
        Press("Interact");
        Frames(1);
        Release("Interact");
    }
    Collider* Capsule() { return player->GetComponent<Collider>(); }
    int LogCount(const char* line) {
        const auto lines = log.Game();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(Entry, InAndOutAtTheSeat) {
    Vehicle* car = Car({0, 0.05f, 0});
    ASSERT_NE(car, nullptr);
    Player({-6.f, 0.02f, 0.f});
    Frames(20);

    // Out of reach: the button does nothing.
    Interact();
    Frames(2);
    EXPECT_FALSE(player->IsDriving);
    EXPECT_FALSE(player->VehicleInArea);

    // Into the entry area beside the driver's door.
    player->transform()->SetPosition({-2.f, 0.02f, 0.f});
    Frames(3);
    EXPECT_EQ(player->VehicleInArea.get(), car);
    EXPECT_TRUE(player->ToEnterVehicle);

    player->IsReloading = true;
    Interact();
    EXPECT_TRUE(player->IsDriving);
    EXPECT_FALSE(player->ToEnterVehicle);
    EXPECT_FALSE(player->IsReloading) << "getting in cancels the reload";
    Frames(1);
    // Seated: on the seat, a trigger without gravity, the vehicle on, unarmed.
    const Transform& seat = *car->PlayerLocation;
    EXPECT_LT((player->transform()->position() - seat.position()).magnitude(), 0.05f);
    EXPECT_GT(Quaternion::Dot(player->transform()->rotation(), seat.rotation()) * 1.f, 0.999f);
    EXPECT_TRUE(Capsule()->isTrigger);
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(car->IsOn);
    EXPECT_FALSE(player->IsArmed);
    EXPECT_TRUE(animator->GetBool("driving"));
    EXPECT_TRUE(animator->GetBool("isgrounded"));

    // Driving off: the seat carries the driver along, and leaving the area keeps the car.
    Axis("Vertical", 1.f);
    Seconds(2.f);
    Axis("Vertical", 0.f);
    EXPECT_GT(car->transform()->position().z, 5.f);
    EXPECT_LT((player->transform()->position() - seat.position()).magnitude(), 0.6f);
    EXPECT_TRUE(player->IsDriving);
    EXPECT_EQ(player->VehicleInArea.get(), car);
    Press("Next");  // the brake
    Seconds(3.f);
    Release("Next");
    ASSERT_LT(car->rb->speed(), 0.5f);

    // Out: to the left of the seat, solid again, the car off; the sequence's line 1.4 s later.
    log.Clear();
    Interact();
    EXPECT_FALSE(player->IsDriving);
    const Vector3 expected = car->transform()->position() - player->transform()->right() * 1.2f;
    EXPECT_LT((player->transform()->position() - expected).magnitude(), 0.3f);
    EXPECT_NEAR(player->transform()->up().y, 1.f, 1e-4f) << "stands upright";
    Frames(1);
    EXPECT_FALSE(Capsule()->isTrigger);
    EXPECT_TRUE(body->useGravity);
    EXPECT_FALSE(car->IsOn);
    // Seven waits of 0.2 s, each ending on the first frame past it.
    Seconds(1.3f);
    EXPECT_EQ(LogCount("Use of BIKE LATER"), 0);
    Seconds(0.3f);
    EXPECT_EQ(LogCount("Use of BIKE LATER"), 1);
    EXPECT_EQ(player->exitTicks(), 7);

    // Still beside it, still its area: the button takes the seat again.
    EXPECT_EQ(player->VehicleInArea.get(), car);
    Interact();
    EXPECT_TRUE(player->IsDriving);
}

TEST_F(Entry, AreasSwitchOnFootButNotWhileDriving) {
    Vehicle* a = Car({0, 0.05f, 0});
    Vehicle* b = Car({0, 0.05f, 12});
    Player({-2.f, 0.02f, 0.f});
    Frames(5);
    EXPECT_EQ(player->VehicleInArea.get(), a);
    player->transform()->SetPosition({-2.f, 0.02f, 12.f});
    Frames(3);
    EXPECT_EQ(player->VehicleInArea.get(), b) << "walked into the second car's area";
    Interact();
    Frames(1);
    ASSERT_TRUE(player->IsDriving);
    // Drive the second car backward into the first one's area: nothing changes.
    Axis("Vertical", -1.f);
    Seconds(1.5f);
    Axis("Vertical", 0.f);
    EXPECT_EQ(player->VehicleInArea.get(), b);
    EXPECT_TRUE(b->IsOn);
    EXPECT_FALSE(a->IsOn);
}

TEST_F(Entry, DeadZoneKillsWithItsLine) {
    struct Row {
        const char* what;
        bool trigger;
        bool driving;
    } rows[] = {
        {"walking into a trigger volume", true, false},
        {"landing on a solid one", false, false},
        {"driving into one", true, true},
    };
    float x = -60.f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        x += 30.f;
        Vehicle* car = r.driving ? Car({x, 0.05f, 0}) : nullptr;
        Player({x - 2.f, r.trigger ? 0.02f : 3.f, 0.f});
        GameObject* zone = Box("Dead Zone", {x, 0.5f, r.driving ? 14.f : 4.f}, {6, 1, 2}, "Default", "DeadZone");
        zone->GetComponent<BoxCollider>()->isTrigger = r.trigger;
        if (!r.trigger) zone->transform()->SetPosition({x - 2.f, 0.5f, 0.f});
        Frames(5);
        log.Clear();
        if (r.driving) {
            Interact();
            Axis("Vertical", 1.f);
        } else if (r.trigger) {
            player->transform()->SetPosition({x - 2.f, 0.02f, 4.f});
        }
        for (int i = 0; i < 200 && player->Health > 0.f; ++i) Frames(1);
        Axis("Vertical", 0.f);
        EXPECT_EQ(player->Health, 0.f);
        EXPECT_EQ(LogCount("Killed by Dead Zone"), 1);
        EXPECT_FALSE(player->IsDead) << "the death follows in the next driver run";
        Frames(1);
        EXPECT_TRUE(player->IsDead);
        Frames(1);
        EXPECT_FALSE(player->IsDriving);
        if (car) EXPECT_FALSE(car->IsOn) << "a dead driver lets go of the car";
    }
}

TEST_F(Entry, RagdollZoneThrowsTheDriverOut) {
    Vehicle* car = Car({0, 0.05f, 0});
    Brawler({-2.f, 0.02f, 0.f});
    Frames(10);
    Interact();
    Frames(2);
    ASSERT_TRUE(player->IsDriving);
    ASSERT_TRUE(car->IsOn);
    log.Clear();
    // A solid zone dropped over the seated driver (the driver is a trigger while seated).
    Box("Ragdoll Zone", car->PlayerLocation->position() + Vector3(0, 1, 0), {1, 1, 1}, "Default", "RagdollZone");
    Frames(2);
    EXPECT_EQ(LogCount("Ragdolled"), 1);
    EXPECT_EQ(ragdoll->State, AdvancedRagdollController::RagdollState::Ragdolled);
    EXPECT_FALSE(player->IsDriving);
    EXPECT_FALSE(car->IsOn);
}

TEST_F(Entry, WithoutARagdollTheZoneDoesNothing) {
    Player({0.f, 0.02f, 0.f});
    Box("Ragdoll Zone", {0, 1, 3}, {2, 2, 1}, "Default", "RagdollZone")->GetComponent<BoxCollider>()->isTrigger = true;
    Frames(5);
    log.Clear();
    player->transform()->SetPosition({0.f, 0.02f, 3.f});
    Frames(3);
    EXPECT_EQ(LogCount("Ragdolled"), 0);
    EXPECT_FALSE(player->DisableAllMove);
}

}  // namespace
