// The generated player car on the physics layer: it settles on its wheels, drives forward under
// rear-wheel torque at a plausible speed and stays upright.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class GeneratedCarDrive : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        PhysicsSettings::ResetToDefaults();
        ASSERT_TRUE(PhysicsSettings::Load());
        GameObject* ground = Make("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
    }
    void TearDown() override {
        SceneFixture::TearDown();
        PhysicsSettings::ResetToDefaults();
    }
    // Seconds of simulation at one physics step per frame.
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * 50)); i < n; ++i) Step(1, 0.02);
    }
    GameObject* Car() {
        std::string error;
        auto prefab = Assets::Load<Prefab>("vehicles/player_car.json", error);
        EXPECT_TRUE(prefab) << error;
        if (!prefab) return nullptr;
        GameObject* car = Instantiate(prefab->root(), Vector3(0, 0.1f, 0), Quaternion::identity());
        if (car) {
            // The vehicle component would do this from its centre-of-mass marker.
            Transform* com = car->transform()->Find("CenterOfMassPosition");
            if (com) car->GetComponent<Rigidbody>()->SetCenterOfMass(com->localPosition());
        }
        return car;
    }
    static WheelCollider* Wheel(GameObject* car, const char* name) {
        Transform* t = car->transform()->Find(std::string("Wheel Colliders/Wheel Collider ") + name);
        return t ? t->gameObject()->GetComponent<WheelCollider>() : nullptr;
    }
};

}  // namespace

TEST_F(GeneratedCarDrive, SettlesOnAllFourWheels) {
    GameObject* car = Car();
    ASSERT_NE(car, nullptr);
    Seconds(3);
    auto* rb = car->GetComponent<Rigidbody>();
    EXPECT_LT(rb->velocity().magnitude(), 0.1f);
    EXPECT_GT(car->transform()->up().y, 0.995f);
    for (const char* n : {"FL", "FR", "RL", "RR"}) {
        WheelCollider* w = Wheel(car, n);
        ASSERT_NE(w, nullptr) << n;
        EXPECT_TRUE(w->isGrounded()) << n;
    }
    // The body rides on its suspension, clear of the ground, and the wheel models touch it.
    EXPECT_GT(car->transform()->position().y, -0.1f);
    EXPECT_LT(car->transform()->position().y, 0.25f);
}

TEST_F(GeneratedCarDrive, RearWheelTorqueDrivesItForwardUpright) {
    GameObject* car = Car();
    ASSERT_NE(car, nullptr);
    Seconds(1.5f);
    const Vector3 start = car->transform()->position();
    for (const char* n : {"RL", "RR"}) {
        WheelCollider* w = Wheel(car, n);
        ASSERT_NE(w, nullptr);
        w->motorTorque = 1200;
        w->brakeTorque = 0;
    }
    Seconds(5);
    auto* rb = car->GetComponent<Rigidbody>();
    const Vector3 moved = car->transform()->position() - start;
    const float speed = Vector3::Dot(rb->velocity(), car->transform()->forward());
    EXPECT_GT(moved.z, 10.0f) << "it should have gone somewhere in 5 s";
    // Without losses two wheels pushing 1200 N m each through their radius would give this speed.
    const float radius = Wheel(car, "RL")->radius;
    const float ideal = 2.0f * 1200.0f / radius / rb->mass * 5.0f;
    EXPECT_GT(speed, 0.5f * ideal) << "the tyres should grip";
    EXPECT_LT(speed, 1.02f * ideal) << "faster than the torque can make it";
    EXPECT_LT(std::fabs(moved.x), 1.0f) << "straight ahead";
    EXPECT_GT(car->transform()->up().y, 0.99f) << "upright";
    EXPECT_GT(car->transform()->position().y, -0.2f) << "still on its wheels";
    for (const char* n : {"FL", "FR", "RL", "RR"}) EXPECT_TRUE(Wheel(car, n)->isGrounded()) << n;
}
