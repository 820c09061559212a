// The driving model on the shipped car and motorcycle: torques from the controls, speed, brake,
// rolling to rest, steering, the speed limit, the motorcycle's lean and balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VehicleFixture.h"

using namespace engine;

namespace {

class Driving : public test::VehicleFixture {
protected:
    void SetUp() override {
        VehicleFixture::SetUp();
        // Room to reach speed: 600 m of flat road.
        Box("Ground", {0, -0.5f, 0}, {600, 1, 600}, "Terrain", "Asphalt");
        Level();
    }
    void Controls(float h, float v) {
        Axis("Horizontal", h);
        Axis("Vertical", v);
    }
};

TEST_F(Driving, WheelTorquesFollowTheControls) {
    Vehicle* car = Car();
    ASSERT_NE(car, nullptr);
    Frames(20);
    const float T = car->TorqueForce, F = car->Friction, B = car->BreakForce;
    struct Row {
        const char* what;
        bool on;
        float vertical;
        bool brake;
        float motor, brakeTorque;
    } rows[] = {
        {"parked: a quarter of the brake holds it", false, 1.f, false, 0.f, 0.25f * B},
        {"full throttle", true, 1.f, false, T, 0.f},
        {"half throttle", true, 0.5f, false, 0.5f * T, 0.5f * F},
        {"full reverse", true, -1.f, false, -T, 0.f},
        {"released: the motor lets go, the rolling brake holds", true, 0.f, false, 0.f, F},
        {"brake held over full throttle", true, 1.f, true, T, B},
    };
    for (const Row& r : rows) {
        car->IsOn = r.on;
        Controls(0.f, r.vertical);
        if (r.brake) Press("Next");
        Frames(2);
        if (r.brake) Release("Next");
        for (const auto& w : car->WheelColliders) {
            EXPECT_FLOAT_EQ(w->brakeTorque, r.brakeTorque) << r.what;
            if (r.on) EXPECT_FLOAT_EQ(w->motorTorque, r.motor) << r.what;
        }
    }
    // Switched off, the wheels keep the last torque and steer they were given.
    car->IsOn = true;
    Controls(1.f, 0.7f);
    Frames(30);
    const float steer = car->WheelColliders[0]->steerAngle, motor = car->WheelColliders[0]->motorTorque;
    car->IsOn = false;
    Controls(-1.f, -1.f);
    Frames(10);
    EXPECT_FLOAT_EQ(car->WheelColliders[0]->steerAngle, steer);
    EXPECT_FLOAT_EQ(car->WheelColliders[0]->motorTorque, motor);
}

TEST_F(Driving, CarReachesSpeedBrakesToAStopAndRollsToRestWithNoInput) {
    // From the south end of the road, so every phase stays on it.
    Vehicle* car = Car({0, 0.05f, -280.f});
    ASSERT_NE(car, nullptr);
    Frames(50);
    car->IsOn = true;
    const Vector3 start = car->transform()->position();
    Controls(0.f, 1.f);
    Seconds(4.f);
    const float fast = ForwardSpeed(*car);
    // 2400 N m on four 0.35 m wheels pushes a 1300 kg car at about 20 m/s^2 before grip and drag.
    EXPECT_GT(fast, 15.f);
    EXPECT_LT(fast, car->MaxVelocity + 0.01f);
    EXPECT_LT(std::fabs(car->transform()->position().x - start.x), 1.5f) << "straight ahead";
    EXPECT_GT(car->transform()->up().y, 0.98f) << "upright";

    // Brake: to a stop within a few seconds.
    Press("Next");
    Controls(0.f, 0.f);
    Seconds(6.f);
    EXPECT_LT(car->rb->speed(), 0.3f) << "the brake should stop it";
    Release("Next");

    // Released to exactly 0 at speed: the rolling brake slows it to rest; it never pulls on.
    Controls(0.f, 1.f);
    Seconds(3.f);
    const float before = ForwardSpeed(*car);
    ASSERT_GT(before, 10.f);
    Controls(0.f, 0.f);
    Seconds(2.f);
    const float after2s = ForwardSpeed(*car);
    EXPECT_LT(after2s, before) << "a released throttle must not keep accelerating";
    Seconds(12.f);
    EXPECT_LT(car->rb->speed(), 0.5f) << "rolled to rest";
    for (const auto& w : car->WheelColliders) EXPECT_EQ(w->motorTorque, 0.f);
}

TEST_F(Driving, CarSteersAndTurnsAndTheWheelsComeBackFaster) {
    Vehicle* car = Car();
    ASSERT_NE(car, nullptr);
    Frames(30);
    car->IsOn = true;
    // From 0 toward 0.3 x 35 deg at rate 5, and from there toward 0.1 x 35 at rate 20.
    Controls(0.3f, 0.f);
    Frames(1);
    const float out = car->WheelColliders[0]->steerAngle;
    EXPECT_NEAR(out, 0.3f * car->WheelAngleMax * 0.1f, 1e-3f);
    EXPECT_EQ(car->WheelColliders[2]->steerAngle, 0.f) << "rear wheels do not steer";
    Frames(200);
    EXPECT_NEAR(car->WheelColliders[0]->steerAngle, 0.3f * car->WheelAngleMax, 1e-2f);
    Controls(0.1f, 0.f);
    Frames(1);
    const float back = car->WheelColliders[0]->steerAngle;
    EXPECT_NEAR(back, 0.3f * car->WheelAngleMax + (0.1f - 0.3f) * car->WheelAngleMax * 0.4f, 1e-2f);

    // Full right lock with throttle: the car turns right (yaw grows) and stays upright.
    const float yaw0 = Yaw(*car);
    Controls(1.f, 0.6f);
    Seconds(1.5f);
    const float turned = Mathf::DeltaAngle(yaw0, Yaw(*car));
    EXPECT_GT(turned, 30.f) << "turned " << turned;
    EXPECT_GT(car->transform()->up().y, 0.95f);
    // The steering wheel follows, held back by the unsteered rear wheels.
    EXPECT_GT(car->smothSteeringWheel(), 1.f);
    EXPECT_LT(car->smothSteeringWheel(), car->WheelColliders[0]->steerAngle);
}

TEST_F(Driving, SpeedAboveTheLimitIsCutInOneStepDirectionKept) {
    Vehicle* car = Car({0, 1.f, 0});
    ASSERT_NE(car, nullptr);
    Frames(1);
    const Vector3 dir = Vector3(0.6f, 0.f, 0.8f);
    car->rb->SetVelocity(dir * 70.f);
    car->VehicleControl();
    EXPECT_NEAR(car->rb->speed(), car->MaxVelocity, 1e-2f);
    EXPECT_NEAR(Vector3::Dot(car->rb->velocity().normalized(), dir), 1.f, 1e-4f);
}

TEST_F(Driving, MotorcycleStaysUprightStraightAndLeansIntoTurns) {
    Vehicle* bike = Bike();
    ASSERT_NE(bike, nullptr);
    Frames(25);
    EXPECT_LT(std::fabs(Roll(*bike)), 3.f) << "parked on its stand";
    bike->IsOn = true;

    // Standing still with the bars turned: no lean.
    Controls(1.f, 0.f);
    Frames(10);
    EXPECT_EQ(bike->rotZ(), 0.f);

    Controls(0.f, 1.f);
    Seconds(2.5f);
    EXPECT_GT(ForwardSpeed(*bike), 8.f);
    EXPECT_LT(std::fabs(Roll(*bike)), 3.f) << "upright going straight";
    EXPECT_GT(bike->transform()->up().y, 0.99f);

    // Right with throttle: toward -30 deg at rate 8, and the bike turns right.
    const float yaw0 = Yaw(*bike);
    Controls(1.f, 1.f);
    Frames(1);
    EXPECT_NEAR(bike->rotZ(), -30.f * Mathf::Clamp01(8.f * kStep), 1e-3f);
    Seconds(1.f);
    EXPECT_NEAR(bike->rotZ(), -30.f, 0.5f);
    EXPECT_LT(Roll(*bike), -10.f) << "leaning into the right turn";
    EXPECT_GT(Mathf::DeltaAngle(yaw0, Yaw(*bike)), 15.f) << "turning right";
    // The front wheel holds the one-blend value computed from the rear wheel's angle.
    EXPECT_NEAR(bike->WheelColliders[0]->steerAngle, bike->WheelAngleMax * Mathf::Clamp01(bike->WheelRotationVelocity * kStep),
                1e-3f);

    // Braking input with the same steering leans half as far, at rate 3.
    Controls(1.f, -1.f);
    Seconds(3.f);
    if (bike->rb->speed() > 1e-5f) EXPECT_NEAR(bike->rotZ(), -15.f, 1.f);
    // Back to straight: the lean returns to 0 and the bike stands up.
    Controls(0.f, 0.5f);
    Seconds(3.f);
    EXPECT_NEAR(bike->rotZ(), 0.f, 0.5f);
    EXPECT_LT(std::fabs(Roll(*bike)), 6.f) << "standing up again";
}

TEST_F(Driving, NoLeanOnGroundTaggedLoop) {
    Box("Loop Deck", {0, 0.01f, 0}, {20, 0.02f, 20}, "Terrain", "Loop");
    Vehicle* bike = Bike({0, 0.1f, 0});
    ASSERT_NE(bike, nullptr);
    Frames(25);
    bike->IsOn = true;
    Controls(1.f, 1.f);
    Frames(30);
    EXPECT_FALSE(bike->ControllRotation);
    EXPECT_EQ(bike->rotZ(), 0.f);
}

TEST_F(Driving, OverturnedCarIsRightedOnlyWithTheOverturnTest) {
    // Two cars on their roofs (the shipped overturn box sits over the roof): one checks for
    // overturning, one does not.
    Vehicle* checked = Car({-8, 2.3f, 0});
    Vehicle* unchecked = Car({8, 2.3f, 0});
    ASSERT_TRUE(checked && unchecked);
    for (Vehicle* car : {checked, unchecked}) car->transform()->SetRotation(Quaternion::Euler(0, 0, 179));
    checked->CheckOverturned = true;
    unchecked->CheckOverturned = false;
    Seconds(1.f);
    EXPECT_GT(std::fabs(Roll(*unchecked)), 60.f);
    EXPECT_TRUE(checked->IsOverturned);
    Seconds(12.f);
    EXPECT_LT(std::fabs(Roll(*checked)), 45.f) << "righted";
    EXPECT_FALSE(checked->IsOverturned) << "cleared once back within 45 deg";
    EXPECT_GT(std::fabs(Roll(*unchecked)), 60.f) << "stays on its side";
}

TEST_F(Driving, MissingPiecesSkipTheirStepWithOneWarningEach) {
    GameObject* go = Make("Broken Car");
    go->transform()->SetPosition({0, 1, 0});
    auto* body = go->AddComponent<Rigidbody>();
    body->mass = 800;
    go->AddComponent<BoxCollider>()->size = {2, 1, 4};
    GameObject* wheel = Make("Only Wheel", go->transform());
    auto* wc = wheel->AddComponent<WheelCollider>();
    auto* v = go->AddComponent<Vehicle>();
    v->WheelColliders = {wc};
    v->Wheels = {};
    v->WhatIsGround = LayerMask::GetMask({"Terrain"});
    v->GenerateOnStart = true;  // and no VehicleMesh
    v->IsOn = true;
    Axis("Vertical", 1.f);
    Frames(60);
    const auto lines = log.Game();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Mesh Collider Correct Generate: need a linked mesh"), 1);
    int wheelWarnings = 0, modelWarnings = 0;
    for (const std::string& d : log.Diagnostics()) {
        wheelWarnings += d.find("Vehicle.WheelColliders needs at least two") != std::string::npos;
        modelWarnings += d.find("Vehicle.Wheels has 0 models") != std::string::npos;
    }
    EXPECT_EQ(wheelWarnings, 1);
    EXPECT_EQ(modelWarnings, 1);
    EXPECT_EQ(wc->motorTorque, 0.f) << "an undriveable vehicle is not driven";
    EXPECT_TRUE(go->transform()->position().IsFinite());
}

TEST_F(Driving, ZeroSuspensionTravelGivesNoAntiRollForce) {
    Vehicle* car = Car();
    ASSERT_NE(car, nullptr);
    for (const auto& w : car->WheelColliders) w->suspensionDistance = 0.f;
    car->IsOn = true;
    Axis("Vertical", 1.f);
    Axis("Horizontal", 1.f);
    Seconds(2.f);
    EXPECT_TRUE(car->transform()->position().IsFinite());
    EXPECT_TRUE(car->rb->velocity().IsFinite());
    int warnings = 0;
    for (const std::string& d : log.Diagnostics()) warnings += d.find("suspensionDistance is 0") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace

namespace {

TEST_F(Driving, EngineLoopPlaysWhileOnAndRisesWithSpeed) {
    Vehicle* car = Car({0, 0.05f, -250.f});
    ASSERT_NE(car, nullptr);
    Frames(10);
    ASSERT_TRUE(car->EngineSound) << "the template carries its engine loop";
    EXPECT_FALSE(car->EngineSound->isPlaying()) << "silent while parked";
    car->IsOn = true;
    Frames(2);
    ASSERT_TRUE(car->EngineSound->isPlaying());
    EXPECT_TRUE(car->EngineSound->loop);
    const float idle = car->EngineSound->pitch;
    EXPECT_NEAR(idle, car->EngineMinPitch, 0.05f);
    Axis("Vertical", 1.f);
    Seconds(3.f);
    const float fast = car->EngineSound->pitch;
    EXPECT_GT(fast, idle + 0.3f);
    EXPECT_NEAR(fast, Mathf::Lerp(car->EngineMinPitch, car->EngineMaxPitch, car->rb->speed() / car->MaxVelocity), 0.05f);
    car->IsOn = false;
    Frames(2);
    EXPECT_FALSE(car->EngineSound->isPlaying()) << "off with the driver out";
}

}  // namespace
