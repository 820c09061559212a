/*
 * Builds a car and a motorcycle out of a Rigidbody, a box and WheelColliders, then steps the
 * simulation and checks how they settle, accelerate, brake, steer, hold on a slope, climb a kerb,
 * balance and behave in the air. MakeCar and MakeMotorcycle fill a Vehicle, Drive writes inputs to
 * its wheels, Seconds lets time pass, and the checks read the body and wheels afterwards. Inputs
 * stay on the wheels until written again, so each drive phase must replace those of the phase
 * before.
 */
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

// A car (four wheels) or a motorcycle (two), with the project's wheel tunings.
struct Vehicle {
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    // The front comes first: indices 0 and 1 on the car, index 0 on the motorcycle. Drive picks
    // the steered wheels by index, so the order in which the Make functions add them matters.
    std::vector<WheelCollider*> wheels;

    // Torques are per wheel, not shared out: a motor value of 2000 on the car is 8000 in total.
    // Steering goes to the two front wheels of a car but only to wheel 0 of a motorcycle, whose
    // wheel 1 is the rear one.
    void Drive(float motor, float brake, float steerFront) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheels[i]->motorTorque = motor;
            wheels[i]->brakeTorque = brake;
            if (i < 2 && (wheels.size() == 4 || i == 0)) wheels[i]->steerAngle = steerFront;
        }
    }
    // Signed, so rolling backwards gives a negative value.
    float forwardSpeed() const { return Vector3::Dot(rb->velocity(), root->transform()->forward()); }
    // Compare two readings through DeltaAngle, because the angle can wrap: from 350 to 20 is a
    // turn of +30, not -330.
    float yaw() const { return root->transform()->eulerAngles().y; }
};

class VehicleTest : public test::PhysicsFixture {
protected:
    Vehicle MakeCar(Vector3 at, Quaternion rot = Quaternion::identity()) {
        Vehicle v;
        v.root = Make("Car");
        v.root->transform()->SetPositionAndRotation(at, rot);
        v.rb = v.root->AddComponent<Rigidbody>();
        v.rb->mass = 1200;
        v.rb->angularDrag = 0.05f;
        // Parented to the root and then raised by 0.6, the box spans 0.3 to 0.9 above the root's
        // origin, whatever position and rotation the car was given.
        GameObject* body = Box("Body", {0, 0, 0}, {1.8f, 0.6f, 4.f}, 0, v.root->transform());
        body->transform()->SetLocalPosition({0, 0.6f, 0});
        const Vector3 spots[] = {{-0.8f, 0.35f, 1.3f}, {0.8f, 0.35f, 1.3f}, {-0.8f, 0.35f, -1.3f}, {0.8f, 0.35f, -1.3f}};
        for (Vector3 p : spots) {
            GameObject* w = Make("Wheel", v.root->transform());
            w->transform()->SetLocalPosition(p);
            auto* wc = w->AddComponent<WheelCollider>();
            wc->ApplyTuning("car");
            v.wheels.push_back(wc);
        }
        // Below the underside of the box at 0.3, so that cornering tips the car less.
        v.rb->SetCenterOfMass({0, 0.25f, 0});
        return v;
    }
    Vehicle MakeMotorcycle(Vector3 at) {
        Vehicle v;
        v.root = Make("Motorcycle");
        v.root->transform()->SetPosition(at);
        v.rb = v.root->AddComponent<Rigidbody>();
        v.rb->mass = 220;
        GameObject* body = Box("Frame", {0, 0, 0}, {0.4f, 0.6f, 1.6f}, 0, v.root->transform());
        body->transform()->SetLocalPosition({0, 0.7f, 0});
        for (float z : {0.7f, -0.7f}) {
            GameObject* w = Make("Wheel", v.root->transform());
            w->transform()->SetLocalPosition({0, 0.4f, z});
            auto* wc = w->AddComponent<WheelCollider>();
            wc->ApplyTuning("motorcycle");
            v.wheels.push_back(wc);
        }
        // Two wheels in line give no sideways support, so even with this centre of mass the
        // motorcycle needs a controller to stay up.
        v.rb->SetCenterOfMass({0, 0.45f, 0});
        return v;
    }
    // The seconds of simulation, 50 steps each.
    void Seconds(float s) { StepPhysics(static_cast<int>(std::lround(s * 50))); }
};

TEST_F(VehicleTest, ACarSettlesOnItsWheelsAndReportsTheGround) {
    GameObject* ground = Ground(200);
    Vehicle car = MakeCar({0, 0.8f, 0});
    Seconds(3);
    EXPECT_LT(car.rb->velocity().magnitude(), 0.05f);
    EXPECT_GT(car.root->transform()->up().y, 0.999f);
    // The weight is 1200 * 9.81 = 11772 N, or 2943 N per wheel, so each reported force must lie
    // between 2543 and 3343 N. The collider check also shows that a wheel finds the ground and not
    // the car's own box.
    for (WheelCollider* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
        EXPECT_GT(hit.normal.y, 0.99f);
        // Each wheel carries about a quarter of the weight.
        EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 400);
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, w->radius, 0.02f);  // the wheel model sits on the ground
    }
}

TEST_F(VehicleTest, ACarAcceleratesBrakesAndTurnsBothWays) {
    Ground(500);
    Vehicle car = MakeCar({0, 0.8f, 0});
    Seconds(1);
    car.Drive(2000, 0, 0);
    Seconds(5);
    float speed = car.forwardSpeed();
    // The bounds are in m/s: 10 is 36 km/h and 45 is 162 km/h.
    EXPECT_GT(speed, 10.f);  // 0-100 km/h in about 5 s or better for a small car
    EXPECT_LT(speed, 45.f);
    EXPECT_LT(std::fabs(car.root->transform()->position().x), 1.f);  // straight on
    EXPECT_GT(car.root->transform()->up().y, 0.99f);
    EXPECT_GT(car.wheels[0]->rpm(), 100.f);

    car.Drive(0, 8000, 0);
    Seconds(10);  // locked wheels slide on the asymptote of the grip curve
    EXPECT_LT(car.rb->velocity().magnitude(), 0.1f);

    struct Row {
        float steer;
        float sign;  // + = yaw grows (turns right)
    };
    // Both rows use the same car, so the second starts wherever the first left it. That is why the
    // turn is measured from a fresh yaw reading and each row ends by braking.
    for (Row row : {Row{20, 1}, Row{-20, -1}}) {
        SCOPED_TRACE(row.steer);
        float before = car.yaw();
        car.Drive(1500, 0, 0);
        Seconds(2);
        car.Drive(600, 0, row.steer);
        Seconds(2);
        float turned = Mathf::DeltaAngle(before, car.yaw());
        // Multiplying by the sign lets one check serve both directions: a left turn of -35 times
        // -1 is 35, which passes, while a turn the wrong way comes out negative.
        EXPECT_GT(turned * row.sign, 20.f);
        EXPECT_GT(car.root->transform()->up().y, 0.95f);
        car.Drive(0, 8000, 0);
        Seconds(5);
    }
}

TEST_F(VehicleTest, ABrakedCarHoldsStillOnAFifteenDegreeSlope) {
    GameObject* slope = Box("Slope", {0, 0, 0}, {20, 1, 60});
    slope->transform()->SetRotation(Quaternion::Euler(-15, 0, 0));  // rises toward +z
    Vehicle car = MakeCar({0, 0, 0}, Quaternion::Euler(-15, 0, 0));
    // The car was created at the slope's centre, inside the box, so it has to be moved before the
    // first step. The point is the middle of the top face, and the lift is along the car's own up,
    // which is the slope's normal.
    car.root->transform()->SetPosition(slope->transform()->TransformPoint({0, 0.5f, 0}) + car.root->transform()->up() * 0.45f);
    car.Drive(0, 2000, 0);  // a quarter of 8000: how a parked vehicle holds itself
    Seconds(3);
    Vector3 settled = car.root->transform()->position();
    Seconds(3);
    // Distance catches a creep that the speed check lets through: 0.02 m/s is under the limit, yet
    // covers 0.06 m in these three seconds.
    EXPECT_LT((car.root->transform()->position() - settled).magnitude(), 0.03f);
    EXPECT_LT(car.rb->velocity().magnitude(), 0.03f);
    // Off the brake it rolls back down.
    car.Drive(0, 0, 0);
    Seconds(2);
    // The car faces uphill, so rolling down is negative forward speed.
    EXPECT_LT(car.forwardSpeed(), -0.5f);
}

TEST_F(VehicleTest, ACarDrivesOverAKerbAndStaysUpright) {
    Ground(200);
    Box("Kerb", {0, 0.06f, 12}, {20, 0.12f, 1});
    Box("Pavement", {0, 0.06f, 30}, {20, 0.12f, 34});
    Vehicle car = MakeCar({0, 0.8f, 0});
    Seconds(1);
    car.Drive(400, 0, 0);
    Seconds(4);
    EXPECT_GT(car.root->transform()->position().z, 15.f);  // over the kerb
    // The pavement spans z 13 to 47, so a car between 15 and 45 is still on it when its height is
    // checked below.
    EXPECT_LT(car.root->transform()->position().z, 45.f);
    EXPECT_GT(car.root->transform()->up().y, 0.97f);
    EXPECT_GT(car.root->transform()->position().y, 0.1f);  // on the raised pavement
}

TEST_F(VehicleTest, AMotorcycleWithALeanControllerStaysUprightAndDrives) {
    // Balances like the game's vehicle code: roll is damped back to zero each step.
    class LeanController : public Component {
    public:
        // FixedUpdate uses this without a null check, so it must be set before the first physics
        // step.
        Rigidbody* rb = nullptr;
        void FixedUpdate() override {
            Transform* t = transform();
            float roll = Vector3::Dot(t->right(), Vector3::up());  // + = leaning left
            float rollRate = Vector3::Dot(rb->angularVelocity(), t->forward());
            // A spring and a damper about the forward axis. With right.y at 0.1 and no roll rate
            // the torque is -300, turning the bike back upright; a roll rate of 1 rad/s adds
            // another -300, which stops it from swinging past.
            rb->AddTorque(t->forward() * (-roll * 3000.f - rollRate * 300.f));
        }
    };
    Ground(500);
    Vehicle bike = MakeMotorcycle({0, 0.8f, 0});
    bike.root->AddComponent<LeanController>()->rb = bike.rb;
    Seconds(1);
    bike.wheels[1]->motorTorque = 400;
    Seconds(6);
    EXPECT_GT(bike.root->transform()->up().y, 0.95f);
    EXPECT_GT(bike.root->transform()->position().z, 20.f);
    bike.wheels[1]->motorTorque = 0;
    bike.wheels[0]->steerAngle = 8;
    Seconds(2);
    EXPECT_GT(bike.root->transform()->up().y, 0.9f);
    // Also sets the front wheel's steering back from 8 to 0, so the motorcycle brakes in a
    // straight line.
    bike.Drive(0, 3000, 0);
    Seconds(5);
    EXPECT_LT(bike.rb->velocity().magnitude(), 0.2f);
    EXPECT_GT(bike.root->transform()->up().y, 0.9f);
}

TEST_F(VehicleTest, AWheelInTheAirSpinsFreelyAndReportsNoGround) {
    Vehicle car = MakeCar({0, 50, 0});
    car.rb->useGravity = false;
    car.wheels[0]->motorTorque = 50;
    Seconds(1);
    WheelHit hit;
    EXPECT_FALSE(car.wheels[0]->isGrounded());
    EXPECT_FALSE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_GT(car.wheels[0]->rpm(), 10.f);
    Vector3 pos;
    Quaternion rot;
    car.wheels[1]->GetWorldPose(pos, rot);
    // Wheel centres are mounted 0.35 above the root, and with no load the suspension hangs at its
    // full length below that. Gravity is off, so the root is still at 50.
    EXPECT_NEAR(pos.y, 50 + 0.35f - car.wheels[1]->suspensionDistance, 1e-3f);  // fully extended
    car.wheels[0]->ApplyTuning("tank");
    EXPECT_TRUE(log.HasDiagnosticContaining("no wheel tuning named 'tank'"));
}

}  // namespace
