// The shipped playground, played through the input map as a person at the keys would: walk to
// the parked car, get in, drive a lap of the block, get out; ride the motorcycle; walk onto the
// ragdoll pad. Steering is closed-loop on what the player sees (the vehicle's heading), the
// controls go through the same virtual axes and buttons as a keyboard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInput.h"
#include "game/player/AdvancedRagdollController.h"
#include "game/player/ThirdPersonController.h"
#include "game/player/VelFootPlacement.h"
#include "game/vehicles/Vehicle.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Runs the shipped scenes headless with the real project settings and modules, and plays them only
// through virtual axes and buttons, apart from a few direct placements. Walk and Drive are
// feedback loops: each pass reads the position, works out the axes, writes them to InputFeed and
// steps one frame of 0.02 s. Timeouts therefore count simulated time, not clock time. The helpers
// and tests share the scene pointer, which has to be fetched again after every load.
constexpr float kStep = 0.02f;

class PlaygroundRide : public test::SceneFixture {
protected:
    // A failed ASSERT_ leaves SetUp at once; gtest then skips the test body but still runs
    // TearDown, so TearDown has to cope with a half-finished start.
    void SetUp() override {
        SceneFixture::SetUp();
        EngineConfig config;
        config.headless = true;
        Application::SetConfig(config);
        // With no project.json to be found the settings stay as they are and the set-up goes on;
        // only a file that is found but does not load fails the test.
        if (auto file = Content::Resolve("project.json")) ASSERT_TRUE(ProjectSettings::LoadFromFile(*file));
        ASSERT_TRUE(SceneManager::LoadBuildList());
        ASSERT_TRUE(ModuleRegistry::InstallAll(config));
        // Input state is static and outlives a test, so a button left held by an earlier one would
        // otherwise act in this one.
        InputScript::Stop();
        Input::ResetState();
        VelInput::InputButtons.reset();
        // Cleared before the load, so the ride tests, which end by asking for no diagnostics, also
        // cover what loading the scene reports.
        log.Clear();
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view("playground"))) << SceneManager::lastError();
        scene = SceneManager::GetActiveScene();
        // Half a second of simulated time (25 x 0.02 s) for the scene to settle before a test acts
        // on it.
        Frames(25);
    }
    // Input is silenced first, then the scenes go while the modules are still installed, and the
    // modules and the config go last.
    void TearDown() override {
        VelInput::InputButtons.reset();
        InputScript::Stop();
        Input::ResetState();
        SceneManager::UnloadAll();
        ModuleRegistry::ShutdownAll();
        Application::SetConfig({});
        SceneFixture::TearDown();
    }

    void Frames(int n) { Step(n, kStep); }
    ThirdPersonController* Player() { return ThirdPersonController::Instance(); }
    Vector3 Where() { return Player()->transform()->position(); }
    // Tries the name at the top of the scene, then under "Ridable". The result is null when
    // neither path exists or the object has no Vehicle, so callers assert on it before use.
    Vehicle* VehicleNamed(const char* name) {
        GameObject* go = scene->FindByPath(name);
        if (!go) go = scene->FindByPath(std::string("Ridable/") + name);
        return go ? go->GetComponent<Vehicle>() : nullptr;
    }
    // Holds the button for one frame and steps another after the release, so callers read the
    // state two frames after the press.
    void Interact() {
        InputFeed::VirtualButtonDown("Interact");
        Frames(1);
        InputFeed::VirtualButtonUp("Interact");
        Frames(1);
    }

    // On foot, camera-relative stick input toward a point.
    bool Walk(float x, float z, float timeout, std::string& failure) {
        auto* rig = FindObjectOfType<CamPivotController>();
        InputFeed::VirtualButtonDown("Run");
        bool reached = false;
        // A timeout of 6 s gives about 300 passes.
        for (int i = 0; i < static_cast<int>(timeout / kStep) && !reached; ++i) {
            Vector3 to(x - Where().x, 0, z - Where().z);
            // Distance is measured on the ground plane; a difference in height neither helps nor
            // hinders arrival.
            if (to.magnitude() < 0.6f) {
                reached = true;
                break;
            }
            to = to.normalized();
            // Read again each frame, because the camera may turn during the walk and the stick is
            // relative to it.
            const float yaw = rig->transform()->eulerAngles().y * Mathf::Deg2Rad;
            // Turns the world direction into the camera's frame. At yaw 0 the axes are simply
            // (to.x, to.z); at yaw 90 a target due +x gives Horizontal 0 and Vertical 1, straight
            // ahead on the stick.
            InputFeed::VirtualAxis("Horizontal", to.x * std::cos(yaw) - to.z * std::sin(yaw));
            InputFeed::VirtualAxis("Vertical", to.x * std::sin(yaw) + to.z * std::cos(yaw));
            Frames(1);
        }
        // Reached or timed out, the stick is centred and Run let go, so the next step of a test
        // starts without leftover input.
        InputFeed::VirtualAxis("Horizontal", 0);
        InputFeed::VirtualAxis("Vertical", 0);
        InputFeed::VirtualButtonUp("Run");
        if (!reached) failure = "walking to (" + std::to_string(x) + ", " + std::to_string(z) + ") stopped at " + Describe(Where());
        return reached;
    }

    // Driving: steer by the heading error, hold a cruising speed, slow for the corners.
    bool Drive(Vehicle& v, float x, float z, float cruise, float timeout, std::string& failure, float radius = 4.f) {
        bool reached = false;
        for (int i = 0; i < static_cast<int>(timeout / kStep) && !reached; ++i) {
            const Vector3 at = v.transform()->position();
            Vector3 to(x - at.x, 0, z - at.z);
            // A waypoint counts as met at this radius, so the next leg begins before the corner
            // itself and the turn is cut a little.
            if (to.magnitude() < radius) {
                reached = true;
                break;
            }
            const Vector3 f = v.transform()->forward();
            // Positive when the target lies to the right, which matches positive Horizontal
            // steering right. Both directions are flattened so that pitch does not enter the
            // angle.
            const float error = Vector3::SignedAngle(Vector3(f.x, 0, f.z), to, Vector3::up());
            const float speed = Vector3::Dot(v.rb->velocity(), f);
            // With a cruise of 11, a heading error above 30 degrees lowers the wanted speed to 5.5
            // until the vehicle has come round.
            const float want = std::fabs(error) > 30.f ? cruise * 0.5f : cruise;
            // Proportional steering: 10 degrees off gives 0.4, and 25 or more gives full lock.
            InputFeed::VirtualAxis("Horizontal", Mathf::Clamp(error / 25.f, -1.f, 1.f));
            // The 3 m/s band keeps throttle and reverse from alternating. At a wanted 11 it drives
            // below 11, coasts from 11 to 14 and pulls back at half input above 14.
            InputFeed::VirtualAxis("Vertical", speed < want ? 1.f : (speed > want + 3.f ? -0.5f : 0.f));
            Frames(1);
        }
        InputFeed::VirtualAxis("Horizontal", 0);
        InputFeed::VirtualAxis("Vertical", 0);
        if (!reached)
            failure = "driving to (" + std::to_string(x) + ", " + std::to_string(z) + ") stopped at " +
                      Describe(v.transform()->position());
        return reached;
    }
    // Holds the brake for at most 250 frames (5 s) and reports nothing, so a caller that needs a
    // standstill must check the speed itself.
    void Stop(Vehicle& v) {
        InputFeed::VirtualButtonDown("Next");
        for (int i = 0; i < 250 && v.rb->speed() > 0.3f; ++i) Frames(1);
        InputFeed::VirtualButtonUp("Next");
    }
    static std::string Describe(Vector3 p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
};

TEST_F(PlaygroundRide, WalkToTheCarDriveALapOfTheBlockAndGetOut) {
    Vehicle* car = VehicleNamed("Player Car");
    ASSERT_NE(car, nullptr);
    ThirdPersonController* p = Player();
    std::string failure;
    // Off the pavement onto the road, along it, and up to the driver's door (east: the car is
    // parked heading south).
    ASSERT_TRUE(Walk(72.5f, 2.f, 6.f, failure)) << failure;
    ASSERT_TRUE(Walk(54.f, 2.f, 8.f, failure)) << failure;
    ASSERT_TRUE(Walk(54.f, 10.5f, 4.f, failure)) << failure;
    Frames(3);
    ASSERT_EQ(p->VehicleInArea.get(), car);
    EXPECT_TRUE(p->ToEnterVehicle);
    Interact();
    ASSERT_TRUE(p->IsDriving);
    EXPECT_TRUE(car->IsOn);
    // The camera rig follows the car, not the spine.
    auto* rig = FindObjectOfType<CamPivotController>();
    // 1.2 s for the rig to move over from the player to the car.
    Frames(60);
    EXPECT_LT((rig->transform()->position() - car->transform()->position()).magnitude(), 3.f);

    // Round the block bounded by the streets x = 50, x = 100, z = 0 and z = 50, on the lanes.
    const struct {
        // South to the first corner, then east, north, west and south again, ending at z = 14,
        // short of closing the loop.
        float x, z;
    } lap[] = {{51.75f, 2.f}, {98.f, 2.f}, {98.f, 48.f}, {52.f, 48.f}, {51.75f, 14.f}};
    float travelled = 0.f;
    Vector3 last = car->transform()->position();
    for (const auto& w : lap) {
        // A 46 m leg takes a little over 4 s at 11 m/s, so 20 s leaves room for pulling away and
        // slow corners.
        ASSERT_TRUE(Drive(*car, w.x, w.z, 11.f, 20.f, failure)) << failure;
        travelled += (car->transform()->position() - last).magnitude();
        last = car->transform()->position();
        EXPECT_GT(car->transform()->up().y, 0.95f) << "upright at (" << w.x << ", " << w.z << ")";
        EXPECT_LT((p->transform()->position() - car->PlayerLocation->position()).magnitude(), 1.f) << "still seated";
    }
    // Each leg ends within 4 m of its corner, so the straight-line sum is a little short of 180 m.
    EXPECT_GT(travelled, 155.f);
    Stop(*car);
    Interact();
    EXPECT_FALSE(p->IsDriving);
    Frames(10);
    EXPECT_FALSE(car->IsOn);
    EXPECT_LT((Where() - car->transform()->position()).magnitude(), 3.f) << "out beside the car";
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
}

TEST_F(PlaygroundRide, RideTheMotorcycle) {
    Vehicle* bike = VehicleNamed("Motorcycle");
    ASSERT_NE(bike, nullptr);
    ThirdPersonController* p = Player();
    // Set down beside it (the walk from the start is the car test's business).
    const Vector3 at = bike->transform()->position();
    // The offset is in world axes, so it reaches the entry area only while the motorcycle is
    // parked with that area on its -x side.
    p->transform()->SetPosition(at + Vector3(-1.2f, 0.1f, 0.f));
    Frames(10);
    ASSERT_EQ(p->VehicleInArea.get(), bike);
    Interact();
    ASSERT_TRUE(p->IsDriving);
    std::string failure;
    // North along the block, then a right-hand bend.
    ASSERT_TRUE(Drive(*bike, at.x, at.z + 18.f, 9.f, 10.f, failure, 3.f)) << failure;
    // DeltaAngle wraps the roll around zero: 355 degrees reads as -5, where the raw angle would
    // fail the limit.
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(0.f, bike->transform()->eulerAngles().z)), 8.f) << "upright";
    // A lean to the right is a negative roll, so the lowest value seen is the deepest lean, even
    // if the bike has begun to rise by the last frame.
    float leanMin = 0.f;
    for (int i = 0; i < 60; ++i) {
        InputFeed::VirtualAxis("Horizontal", 1.f);
        // Throttle stays on through the bend because a standing motorcycle does not lean.
        InputFeed::VirtualAxis("Vertical", 0.6f);
        Frames(1);
        leanMin = std::min(leanMin, Mathf::DeltaAngle(0.f, bike->transform()->eulerAngles().z));
    }
    InputFeed::VirtualAxis("Horizontal", 0);
    InputFeed::VirtualAxis("Vertical", 0);
    EXPECT_LT(leanMin, -8.f) << "leaned into the right-hand bend";
    // 0.8 allows a tilt of about 37 degrees, which leaves room for the full 30 degree lean (up.y
    // about 0.87) but not for a fall.
    EXPECT_GT(bike->transform()->up().y, 0.8f) << "still on its wheels";
    EXPECT_GT((bike->transform()->position() - at).magnitude(), 15.f);
    Stop(*bike);
    Interact();
    EXPECT_FALSE(p->IsDriving);
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
}

TEST_F(PlaygroundRide, TheRagdollPadKnocksThePlayerDownAndUpAgain) {
    ThirdPersonController* p = Player();
    // The zone does nothing to a player without a ragdoll, so this is settled before the walk.
    ASSERT_NE(p->ragdoll(), nullptr);
    std::string failure;
    GameObject* pad = scene->FindByPath("Ragdoll Zone");
    ASSERT_NE(pad, nullptr);
    const Vector3 c = pad->transform()->position();
    log.Clear();
    // The result is not checked: the knock-down can stop the player short of the pad's centre, and
    // the log line below is what counts.
    Walk(c.x, c.z, 6.f, failure);
    Frames(5);
    const auto lines = log.Game();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ragdolled"), lines.end());
    EXPECT_TRUE(p->DisableAllMove);
    // Down, up (3 s after coming to rest), and back in control once the get-up clip ends.
    bool gotUp = false;
    // Up to 10 s. DisableAllMove stays set through both the fall and the get-up, so the first
    // frame without it means control is back.
    for (int i = 0; i < 500 && !gotUp; ++i) {
        Frames(1);
        gotUp = !p->DisableAllMove;
    }
    EXPECT_TRUE(gotUp);
    EXPECT_EQ(p->ragdoll()->State, AdvancedRagdollController::RagdollState::Animated);
    EXPECT_FALSE(p->IsDead);
}

}  // namespace


namespace {

TEST_F(PlaygroundRide, BothLevelsParkTheCarAndTheMotorcycleReadyToDrive) {
    for (const char* level : {"playground", "level1"}) {
        SCOPED_TRACE(level);
        // Cleared for each level, so the diagnostics checked at the end belong to the level named
        // in the trace.
        log.Clear();
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view(level))) << SceneManager::lastError();
        // VehicleNamed searches this pointer; left alone, it would still refer to the scene loaded
        // before.
        scene = SceneManager::GetActiveScene();
        // level1's motorcycle joins the level with its eighth objective; switched on here as
        // the story does then.
        if (GameObject* ridable = scene->FindByPath("Ridable")) ridable->SetActive(true);
        // 1.8 s for the vehicles to settle on their wheels before grounding, speed and uprightness
        // are read.
        Frames(90);
        struct Row {
            const char* name;
            VehicleType type;
            size_t wheels;
        } rows[] = {{"Player Car", VehicleType::Car, 4}, {"Motorcycle", VehicleType::Motorcycle, 2}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            Vehicle* v = VehicleNamed(r.name);
            // An ASSERT_ ends the whole test, so a vehicle missing from the first level also
            // leaves the second unchecked.
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->TypeOfVehicle, r.type);
            EXPECT_EQ(v->gameObject()->tag(), "My Vehicle");
            EXPECT_TRUE(v->PlayerLocation && v->LeftHandPositionIK && v->RightHandPositionIK && v->LeftFootPositionIK &&
                        v->RightFootPositionIK && v->CenterOfMassPosition && v->SteeringWheel);
            ASSERT_EQ(v->WheelColliders.size(), r.wheels);
            ASSERT_EQ(v->Wheels.size(), r.wheels);
            for (const auto& w : v->WheelColliders) EXPECT_TRUE(w && w->isGrounded());
            EXPECT_NE(v->meshColliderCorrect(), nullptr) << "the exact-mesh copy for bullets";
            EXPECT_LT(v->rb->speed(), 0.2f) << "parked, held by its brakes";
            EXPECT_GT(v->transform()->up().y, 0.99f) << "standing upright";
            EXPECT_FALSE(v->IsOn);
        }
        GameObject* zone = scene->FindByPath("Ragdoll Zone");
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->tag(), "RagdollZone");
        ThirdPersonController* p = Player();
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->ragdoll(), nullptr);
        ASSERT_NE(p->footPlacement(), nullptr);
        EXPECT_TRUE(p->footPlacement()->LeftFoot && p->footPlacement()->RightFoot);
        EXPECT_TRUE(p->RagdollWhenDie);
        // Only messages that mention "Vehicle" fail here; the ride tests are stricter and accept
        // none at all.
        for (const std::string& d : log.Diagnostics())
            EXPECT_EQ(d.find("Vehicle"), std::string::npos) << d;
    }
}

}  // namespace
