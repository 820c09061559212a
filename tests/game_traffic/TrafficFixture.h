#pragma once
// Flat ground with a baked navigation mesh, and builders for the street population's parts laid
// out as the shipped templates lay them out (a traffic car: body, four wheels each with a
// spinner, a detection volume ahead; a kinematic body so its volume reports what it meets).
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/npc/TrafficSystem.h"
#include "game/npc/VehicleDetection.h"
#include "game/npc/WheelSpin.h"
#include "support/SceneFixture.h"

namespace test {

class TrafficFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::NavMeshCrowdSettings crowd;
        crowd.levelOfDetail = false;
        engine::NavMesh::SetCrowdSettings(crowd);
        engine::NavMesh::ClearFocusPoint();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::NavMesh::RemoveAllNavMeshData();
        engine::NavMesh::SetCrowdSettings(engine::NavMeshCrowdSettings{});
    }
    void Ground(float side = 200.0f) {
        engine::NavMeshBuilder b;
        b.AddBox({0, -0.5f, 0}, engine::Quaternion::identity(), {side, 1, side});
        ASSERT_TRUE(engine::NavMesh::AddNavMeshData(b.Bake("")));
    }

    struct Car {
        TrafficSystem* traffic;
        VehicleDetection* detection;
        engine::AudioSource* sound;
        std::vector<WheelSpin*> wheels;
    };
    // A traffic car at `at` driving the given loop at `speed` m/s; its volume reaches 2..6 m ahead.
    Car TrafficCar(const engine::Vector3& at, const std::vector<engine::Vector3>& loop, float speed) {
        using namespace engine;
        GameObject* root = Make("TrafficCar");
        root->transform()->SetPosition(at);
        auto* agent = root->AddComponent<NavMeshAgent>();
        agent->radius = 1.0f;
        agent->updateRotation = false;
        auto* body = root->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* sound = root->AddComponent<AudioSource>();
        sound->pitch = VehicleDetection::kMovingPitch;
        GameObject* model = Make("Body", root->transform());
        Car car{nullptr, nullptr, sound, {}};
        for (int i = 0; i < 4; ++i) {
            GameObject* wheel = Make("Wheel" + std::to_string(i), model->transform());
            GameObject* spinner = Make("Spinner", wheel->transform());
            auto* spin = spinner->AddComponent<WheelSpin>();
            spin->rotSpeed = VehicleDetection::kMovingWheelSpin;
            car.wheels.push_back(spin);
        }
        GameObject* volume = Make("Detection", root->transform());
        volume->transform()->SetLocalPosition({0, 0.75f, 4.0f});
        auto* box = volume->AddComponent<BoxCollider>();
        box->size = {2.0f, 1.5f, 4.0f};
        box->isTrigger = true;
        car.traffic = root->AddComponent<TrafficSystem>();
        car.traffic->patrolWalkSpeed = speed;
        for (size_t i = 0; i < loop.size(); ++i) {
            GameObject* p = Make("Point" + std::to_string(i));
            p->transform()->SetPosition(loop[i]);
            car.traffic->patrolPoints.emplace_back(p->transform());
        }
        car.detection = volume->AddComponent<VehicleDetection>();
        car.detection->trafficSys = car.traffic;
        return car;
    }
    // A solid box standing on the ground, tagged; with `body` a kinematic body (a character's).
    engine::GameObject* Obstacle(const std::string& name, const std::string& tag, const engine::Vector3& at,
                                 bool body = true) {
        using namespace engine;
        GameObject* go = Make(name);
        go->SetTag(tag);
        go->transform()->SetPosition(at + Vector3(0, 0.9f, 0));
        go->AddComponent<BoxCollider>()->size = {0.8f, 1.8f, 0.8f};
        if (body) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
        }
        return go;
    }
    static float Flat(const engine::Vector3& a, const engine::Vector3& b) {
        return engine::Vector3(a.x - b.x, 0, a.z - b.z).magnitude();
    }
};

}  // namespace test
