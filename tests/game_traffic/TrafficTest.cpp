// Traffic cars on their loops: the order of the points, facing, and stopping for what is ahead.
#include <cmath>

#include "engine/scene/Time.h"
#include "game_traffic/TrafficFixture.h"

using namespace engine;

namespace {

using TrafficTest = test::TrafficFixture;

// Drives a car round a square and records each arrival by watching the state change to waiting,
// while checking its heading on the frames in between. The other tests in the file use the same
// car builder to put bodies in the detection volume, take them away, or leave parts unset. They
// read the result from the patrol speed, the engine pitch and the wheel spin, which must all
// change together when the car stops or restarts.
TEST_F(TrafficTest, CarVisitsItsLoopInOrderFacingThePointItHeadsFor) {
    Ground();
    const std::vector<Vector3> loop{{0, 0, 20}, {20, 0, 20}, {20, 0, 0}, {0, 0, 0}};
    Car car = TrafficCar({0, 0, 4}, loop, 8.0f);
    std::vector<int> reached;
    TrafficSystem::PatrolBehaviorState last = TrafficSystem::PatrolBehaviorState::MovingToNextPatrolPoint;
    int facingChecks = 0;
    // Ends after six arrivals, enough to go round the four points and wrap to the first two again;
    // the cap of 3600 frames stops a stuck car.
    for (int frame = 0; frame < 60 * 60 && reached.size() < 6; ++frame) {
        Step();
        Transform* t = car.traffic->transform();
        // Counts only the frame on which waiting begins, so a wait lasting many frames adds one
        // entry.
        if (car.traffic->state() == TrafficSystem::PatrolBehaviorState::WaitingForNextMove &&
            last != TrafficSystem::PatrolBehaviorState::WaitingForNextMove)
            reached.push_back(car.traffic->pointIndex());
        // The frame that leaves a point only advances the index; the turn comes with the next one.
        if (car.traffic->state() == TrafficSystem::PatrolBehaviorState::MovingToNextPatrolPoint &&
            last == TrafficSystem::PatrolBehaviorState::MovingToNextPatrolPoint) {
            Vector3 to = loop[size_t(car.traffic->pointIndex())] - t->position();
            to.y = 0;
            // Close to the point a small sideways offset becomes a large angle: 0.1 m at a
            // distance of 2 m is already 2.9 degrees, almost the 3 allowed. Nearer frames are
            // therefore skipped.
            if (to.magnitude() > 2.0f) {
                ++facingChecks;
                ASSERT_LT(Vector3::Angle(t->forward(), to), 3.0f) << "frame " << frame;
            }
        }
        last = car.traffic->state();
    }
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // Shows that the heading was really tested, since the assertion above sits behind two
    // conditions and could otherwise be skipped throughout.
    EXPECT_GT(facingChecks, 100);
    // The builder sets only the agent's radius and updateRotation, so this value does not come
    // from the test's own set-up.
    EXPECT_FLOAT_EQ(car.traffic->agent()->acceleration, 2.0f);
}

TEST_F(TrafficTest, CarStopsForABodyAheadAndGoesOnWhenItIsGone) {
    Ground();
    Car car = TrafficCar({0, 0, -40}, {{0, 0, 60}, {0, 0, -60}}, 6.0f);
    GameObject* box = Obstacle("Crate", "Enemy", {0, 0, 0});
    // Unhindered, 12 s at 6 m/s would carry the car far beyond the box. The box's near face is at
    // z = -0.4 and the volume reaches 6 m ahead, so they first touch with the car near z = -6.4.
    Step(60 * 12);
    Transform* t = car.traffic->transform();
    const float stoppedAt = t->position().z;
    EXPECT_LT(stoppedAt, -1.0f) << "it ran into the box";
    EXPECT_GT(stoppedAt, -8.0f) << "it stopped far short of its volume's reach";
    EXPECT_FLOAT_EQ(car.traffic->patrolWalkSpeed, 0.0f);
    EXPECT_FLOAT_EQ(car.traffic->agent()->speed, 0.0f);
    EXPECT_FLOAT_EQ(car.sound->pitch, VehicleDetection::kStoppedPitch);
    for (WheelSpin* w : car.wheels) EXPECT_FLOAT_EQ(w->rotSpeed, 0.0f);
    // Taken once the car stands, so that 30 further steps must leave exactly the same rotation.
    const Quaternion wheelPose = car.wheels[0]->transform()->localRotation();
    Step(30);
    EXPECT_NEAR(t->position().z, stoppedAt, 0.05f);
    EXPECT_TRUE(car.wheels[0]->transform()->localRotation() == wheelPose) << "stopped wheels still turn";

    // The box vanishes in place instead of moving out of the volume, and the car must take this as
    // the way being clear.
    DestroyImmediate(box);
    Step(2);
    // Stopping had set this same field to 0, so the original 6 must have been kept elsewhere and
    // put back.
    EXPECT_FLOAT_EQ(car.traffic->patrolWalkSpeed, 6.0f);
    EXPECT_FLOAT_EQ(car.sound->pitch, VehicleDetection::kMovingPitch);
    for (WheelSpin* w : car.wheels) EXPECT_FLOAT_EQ(w->rotSpeed, VehicleDetection::kMovingWheelSpin);
    Step(60 * 5);
    EXPECT_GT(t->position().z, 5.0f) << "it did not go on past where the box stood";
}

// Bodies in the volume are not counted: the first one to leave restarts the car.
TEST_F(TrafficTest, FirstOfTwoBodiesToLeaveRestartsTheCar) {
    Ground();
    Car car = TrafficCar({0, 0, -40}, {{0, 0, 60}, {0, 0, -60}}, 6.0f);
    // The boxes are 0.8 wide, covering x from -0.9 to -0.1 and from 0.1 to 0.9. Both fit in the 2
    // m wide volume without touching each other, so the car has two separate bodies ahead.
    GameObject* first = Obstacle("Thug", "Enemy", {-0.5f, 0, 0});
    Obstacle("Player", "Player", {0.5f, 0, 0});
    Step(60 * 12);
    ASSERT_FLOAT_EQ(car.traffic->patrolWalkSpeed, 0.0f);
    DestroyImmediate(first);
    Step(2);
    // The player's box is still ahead at this point; the speed returns all the same.
    EXPECT_FLOAT_EQ(car.traffic->patrolWalkSpeed, 6.0f);
}

// The name labels the test and must be letters and digits, so it is kept apart from the tag, which
// may hold a space.
struct TagCase {
    const char* name;
    const char* tag;
    bool stops;
};

class TrafficTagTest : public test::TrafficFixture, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TrafficTagTest, OnlyHostilesThePlayerAndItsVehicleStopTraffic) {
    Ground();
    Car car = TrafficCar({0, 0, -20}, {{0, 0, 60}, {0, 0, -60}}, 6.0f);
    // The volume covers z from -18 to -14 and the box from -14.9 to -14.1. Ten steps at 6 m/s move
    // the car by 1 m at most, so the box is still inside when the speed is read.
    Obstacle("Thing", GetParam().tag, {0, 0, -14.5f});  // inside the volume from the start
    Step(10);
    EXPECT_FLOAT_EQ(car.traffic->patrolWalkSpeed, GetParam().stops ? 0.0f : 6.0f);
    EXPECT_FLOAT_EQ(car.sound->pitch, GetParam().stops ? VehicleDetection::kStoppedPitch : VehicleDetection::kMovingPitch);
}

INSTANTIATE_TEST_SUITE_P(Tags, TrafficTagTest,
                         ::testing::Values(TagCase{"Enemy", "Enemy", true}, TagCase{"Player", "Player", true},
                                           TagCase{"MyVehicle", "My Vehicle", true},
                                           TagCase{"Untagged", "Untagged", false},
                                           TagCase{"MainSH", "Main SH", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes away both the loop and the volume's link to the car, then runs 30 steps. Exactly one
// message for each proves that the complaint is not repeated every frame.
TEST_F(TrafficTest, BrokenLoopOrMissingPiecesWarnOnceAndLeaveTheCarStill) {
    Ground();
    Car car = TrafficCar({0, 0, 0}, {}, 6.0f);
    car.detection->trafficSys = nullptr;
    Step(30);
    EXPECT_NEAR(car.traffic->transform()->position().z, 0.0f, 0.01f);
    int loopWarnings = 0, volumeWarnings = 0;
    for (const std::string& d : log.Diagnostics()) {
        if (d.find("TrafficSystem.patrolPoints") != std::string::npos) ++loopWarnings;
        if (d.find("VehicleDetection.trafficSys") != std::string::npos) ++volumeWarnings;
    }
    EXPECT_EQ(loopWarnings, 1);
    EXPECT_EQ(volumeWarnings, 1);
}

// Wheel spin is per frame by design: the same second at twice the frame rate turns twice as far.
TEST_F(TrafficTest, WheelSpinTurnsPerFrame) {
    GameObject* go = Make("Wheel");
    auto* spin = go->AddComponent<WheelSpin>();
    spin->rotSpeed = -6.0f;
    Step(10, 1.0 / 60.0);
    // Ten frames of 6 degrees make 60; the measured angle has no sign, so the negative speed does
    // not show.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), go->transform()->localRotation()), 60.0f, 0.01f);
    Step(10, 1.0 / 120.0);
    // Ten more frames of half the length add another full 60. A spin scaled by time would add 30
    // and stop at 90. The total stays below 180, beyond which the measured angle would shrink
    // again.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), go->transform()->localRotation()), 120.0f, 0.01f);
}

}  // namespace
