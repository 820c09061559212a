// Where the rig puts the camera after all frame steps, and how the pivot follows in the physics
// step: shoulder view, sight view and field of view, distance easing, death view, vehicle view
// with its swing back, and wall avoidance.
#include <cmath>

#include "CamRigFixture.h"

using namespace engine;
using test::Near;
using test::Show;

namespace {

using PlacementTest = test::CamRigFixture;

TEST_F(PlacementTest, ShoulderViewSitsBehindTheRightShoulder) {
    struct Row {
        const char* name;
        float yaw;  // deg, the player's at start
        float camDistance, xAdjust, yAdjust;
        Vector3 expected;  // hand-computed from the rig axes at that yaw
    };
    // Pivot at (0, 1.5, 0), distance factor 3, X_adjust 0.6, Y_adjust 0.45.
    const Row rows[] = {
        {"facing +Z", 0, 1, 1, 1, {0.6f, 1.95f, -3.f}},
        // Yaw 90: forward +X, right -Z.
        {"facing +X", 90, 1, 1, 1, {-3.f, 1.95f, -0.6f}},
        // Level factors: distance x2, side x0.5, height x2.
        {"level factors", 0, 2, 0.5f, 2, {0.3f, 2.4f, -6.f}},
        // Yaw 180: forward -Z, right -X.
        {"facing -Z", 180, 1, 1, 1, {-0.6f, 1.95f, 3.f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        player->transform()->SetEulerAngles({0, row.yaw, 0});
        game->camDistance = row.camDistance;
        game->xAdjust = row.xAdjust;
        game->yAdjust = row.yAdjust;
        Step(3);
        EXPECT_TRUE(Near(Cam().position(), row.expected, 1e-3f)) << Show(Cam().position());
        TearDown();
    }
}

TEST_F(PlacementTest, SightViewAndFieldOfViewEaseByAimMode) {
    struct Row {
        const char* name;
        WeaponAimMode mode;
        bool sightView;  // the camera goes to the gun's sight and the gun's field of view
    };
    const Row rows[] = {
        {"camera approach", WeaponAimMode::CameraApproach, true},
        {"scope", WeaponAimMode::Scope, true},
        {"no aim mode", WeaponAimMode::None, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        GameObject* gunObj = Make("Gun", player->transform());
        gunObj->transform()->SetPosition({0.3f, 1.4f, 0.5f});
        gunObj->transform()->SetEulerAngles({0, 90, 0});  // gun right = -Z, gun up = +Y
        Weapon* gun = gunObj->AddComponent<Weapon>();
        gun->AimMode = row.mode;
        gun->CameraFOV = 30.f;
        gun->CameraAimingPosition = {0.1f, 0.05f, -0.2f};
        player->WeaponInUse = gun;
        player->IsArmed = true;
        rig->IsArmedDistance = rig->Distance;  // keeps the shoulder place still while armed
        Step();
        ASSERT_NEAR(rig->StartCameraFOV, 60.f, 1e-6f);
        const Vector3 shoulder = Cam().position();

        player->IsAiming = true;
        const float target = row.sightView ? 30.f : 60.f;
        float fov = 60.f;
        for (int f = 0; f < 12; ++f) {
            Step();
            fov += (target - fov) * 0.25f;  // 15 x 1/60
            ASSERT_NEAR(camera->fieldOfView, fov, 1e-3f) << "frame " << f;
        }
        // Gun position + 0.1 along its right (-Z) + 0.05 along its up + -0.2 along the rig's forward (+Z).
        const Vector3 sight{0.3f, 1.45f, 0.2f};
        if (row.sightView) EXPECT_TRUE(Near(Cam().position(), sight, 1e-3f)) << Show(Cam().position());
        else EXPECT_TRUE(Near(Cam().position(), shoulder, 1e-3f)) << Show(Cam().position());

        // Back to the resting field of view at the slower rate.
        player->IsAiming = false;
        for (int f = 0; f < 12; ++f) {
            Step();
            fov += (60.f - fov) * (10.f / 60.f);
            ASSERT_NEAR(camera->fieldOfView, fov, 1e-3f) << "release frame " << f;
        }
        EXPECT_FALSE(rig->Aiming);
        TearDown();
    }
}

TEST_F(PlacementTest, DistanceFactorEasesBetweenArmedAndUnarmed) {
    Step();
    ASSERT_NEAR(rig->ActualDistance, 3.f, 1e-6f);
    player->IsArmed = true;
    float expected = 3.f;
    for (int f = 0; f < 30; ++f) {
        Step();
        expected += (1.f - expected) * (5.f / 60.f);
        ASSERT_NEAR(rig->ActualDistance, expected, 1e-4f) << "frame " << f;
    }
    player->IsArmed = false;
    Step(240);
    EXPECT_NEAR(rig->ActualDistance, rig->Distance, 1e-3f);
}

TEST_F(PlacementTest, DeathViewFramesTheSpineAndLookAndFollowStop) {
    struct Row {
        float yaw;       // deg, the rig's yaw when the player died
        float distance;  // m, Distance
        Vector3 body;    // where the spine lies
    };
    const Row rows[] = {
        {0, 3, {2, 0.3f, 1}},
        {30, 3, {-1, 0.25f, 4}},
        {90, 5, {0, 0.2f, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("yaw " + std::to_string(row.yaw));
        SetUp();
        player->transform()->SetEulerAngles({0, row.yaw, 0});
        rig->Distance = row.distance;
        Step(2);
        player->IsDead = true;
        spine->SetPosition(row.body);
        Look(1.f, 1.f);  // ignored from now on
        Step(3);
        EXPECT_NEAR(rig->rotY, row.yaw, 1e-3f);
        EXPECT_TRUE(Near(Pivot().position(), row.body)) << Show(Pivot().position());
        const float r = row.yaw * Mathf::Deg2Rad;
        const Vector3 forward{std::sin(r), 0, std::cos(r)};
        const Vector3 right{std::cos(r), 0, -std::sin(r)};
        const Vector3 expected = row.body - forward * row.distance + right;
        EXPECT_TRUE(Near(Cam().position(), expected, 1e-3f)) << Show(Cam().position()) << " want " << Show(expected);
        const Vector3 toBody = (row.body - Cam().position()).normalized();
        EXPECT_GT(Vector3::Dot(Cam().forward(), toBody), 0.9999f);
        TearDown();
    }
}

TEST_F(PlacementTest, PivotGlidesHalfWayEachPhysicsStep) {
    Step(1, 0.02);
    spine->SetPosition({1, 1.5f, 0});
    rig->TargetHeight = 0.5f;
    // Target = spine + player up x TargetHeight = (1, 2, 0); 25 x 0.02 = half way per step.
    Vector3 expected = Pivot().position();
    for (int s = 0; s < 4; ++s) {
        Step(1, 0.02);
        ASSERT_EQ(FrameLoop::stats().physicsSteps, 1);
        expected = Vector3::Lerp(expected, {1, 2, 0}, 0.5f);
        ASSERT_TRUE(Near(Pivot().position(), expected)) << "step " << s << " " << Show(Pivot().position());
    }

    // Driving: the vehicle's position, raised along the player's up, pushed along its forward.
    GameObject* carObj = Make("Car");
    carObj->transform()->SetPosition({4, 0, 0});
    carObj->transform()->SetEulerAngles({0, 90, 0});
    player->VehicleInArea = carObj->AddComponent<Vehicle>();
    player->IsDriving = true;
    rig->Y_adjustDriving = 1.2f;
    rig->Z_adjustDriving = 1.f;
    Step(40, 0.02);
    EXPECT_TRUE(Near(Pivot().position(), {5, 1.2f, 0}, 1e-3f)) << Show(Pivot().position());
}

TEST_F(PlacementTest, VehicleViewByTypeOfVehicle) {
    struct Row {
        const char* name;
        VehicleType type;
        float distance;  // m behind the pivot
        float height;    // m above it: Y_adjustDriving x (1 for a car, motorY_adjstDriv for a motorcycle)
    };
    const Row rows[] = {
        {"car", VehicleType::Car, 6.f, 0.8f},
        {"motorcycle", VehicleType::Motorcycle, 4.f, 1.6f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        GameObject* v = Make("Vehicle");
        v->transform()->SetPosition({0, 0.5f, 3});
        Vehicle* vehicle = v->AddComponent<Vehicle>();
        vehicle->TypeOfVehicle = row.type;
        player->VehicleInArea = vehicle;
        player->IsDriving = true;
        rig->DistanceCarDriving = 6.f;
        rig->DistanceMotocycleDriving = 4.f;
        rig->X_adjustDriving = 0.4f;
        rig->Y_adjustDriving = 0.8f;
        game->motorY_adjstDriv = 2.f;
        Step(5);
        // The rig has not turned (no look input, yaw 0): forward +Z, right +X, up +Y.
        const Vector3 expected = Pivot().position() + Vector3{0.4f, row.height, -row.distance};
        EXPECT_TRUE(Near(Cam().position(), expected, 1e-3f)) << Show(Cam().position()) << " want " << Show(expected);
        TearDown();
    }
}

TEST_F(PlacementTest, DrivingViewSwingsBackAfterThreeQuietSeconds) {
    GameObject* v = Make("Vehicle");
    v->transform()->SetPosition({0, 0.5f, 0});
    v->transform()->SetEulerAngles({0, 90, 0});
    player->VehicleInArea = v->AddComponent<Vehicle>();
    player->IsDriving = true;
    Step(170);  // 2.83 s without look input
    EXPECT_FALSE(rig->VehicleCameraAutoRotation);
    EXPECT_NEAR(rig->rotY, 0.f, 1e-6f);
    Step(20);  // past 3 s
    EXPECT_TRUE(rig->VehicleCameraAutoRotation);
    Step(150);
    EXPECT_GT(rig->rotY, 85.f);
    EXPECT_LE(rig->rotY, 90.f);

    // Any look input ends the swing and restarts the wait from this frame.
    Look(0.01f, 0);
    Step();
    EXPECT_FALSE(rig->VehicleCameraAutoRotation);
    EXPECT_NEAR(rig->CurrentTimeToAutoRotation, 1.f / 60.f, 1e-6f);
    Look(0, 0);
    Step(100);
    EXPECT_FALSE(rig->VehicleCameraAutoRotation);
    EXPECT_NEAR(rig->CurrentTimeToAutoRotation, 101.f / 60.f, 1e-3f);
}

TEST_F(PlacementTest, WallBetweenPivotAndCameraPutsTheCameraJustInFrontOfIt) {
    const int walls = LayerMask::NameToLayer("Walls");
    const int terrain = LayerMask::NameToLayer("Terrain");
    ASSERT_GE(walls, 0);
    ASSERT_GE(terrain, 0);
    struct Row {
        const char* name;
        int wallLayer;
        bool trigger;
        bool driving;
        bool pulled;
    };
    const Row rows[] = {
        {"on foot, wall on the on-foot mask", walls, false, false, true},
        {"on foot, wall on another layer", 0, false, false, false},
        {"on foot, trigger volume on the mask", walls, true, false, false},
        {"driving, wall on the driving mask", terrain, false, true, true},
        {"driving, wall only on the on-foot mask", walls, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        rig->CameraCollisionLayer = LayerMask(1u << walls);
        rig->CameraCollisionDrivingLayer = LayerMask(1u << terrain);
        // Front face at z = -1.4, between the pivot (z = 0) and the camera (z = -3 or -7).
        GameObject* wall = Make("Wall");
        wall->transform()->SetPosition({0, 1.5f, -1.5f});
        auto* box = wall->AddComponent<BoxCollider>();
        box->size = {8, 6, 0.2f};
        box->isTrigger = row.trigger;
        wall->SetLayer(row.wallLayer);
        Vector3 start = kSpineAt + Vector3{0.3f, 0.225f, 0};  // pivot + right x X_adjust/2 + up x Y_adjust/2
        Vector3 end = kSpineAt + Vector3{0.6f, 0.45f, -3.f};  // shoulder view
        if (row.driving) {
            // Vehicle placed so the follow target is the pivot itself: the pivot stays put.
            GameObject* car = Make("Car");
            car->transform()->SetPosition(kSpineAt - Vector3{0, 0, rig->Z_adjustDriving});
            player->VehicleInArea = car->AddComponent<Vehicle>();
            player->IsDriving = true;
            start = kSpineAt;
            end = kSpineAt + Vector3{0, 0, -rig->DistanceCarDriving};
        }
        Step(3);
        ASSERT_TRUE(Near(Pivot().position(), kSpineAt)) << Show(Pivot().position());
        if (row.pulled) {
            const float t = (start.z - (-1.4f)) / (start.z - end.z);
            const Vector3 hit = Vector3::LerpUnclamped(start, end, t);
            const Vector3 expected = hit + Vector3{0, 0, 0.05f};
            EXPECT_TRUE(Near(Cam().position(), expected, 2e-3f)) << Show(Cam().position()) << " want " << Show(expected);
            EXPECT_NEAR(Cam().position().z - (-1.4f), 0.05f, 2e-3f);
        } else {
            EXPECT_TRUE(Near(Cam().position(), end, 1e-3f)) << Show(Cam().position()) << " want " << Show(end);
        }
        TearDown();
    }
}

}  // namespace
