#pragma once
// A scene fixture with the project's physics settings and small builders for bodies, ground
// and probes that record what they hear.
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

namespace test {

// Records every trigger and contact notification its object receives, by the other side's name.
class Listener : public engine::Component {
public:
    struct Event {
        std::string kind;   // "TriggerEnter", "CollisionStay", ...
        std::string other;  // name of the other collider's object
    };
    std::vector<Event> events;
    engine::Collision lastEnter;

    int Count(const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (auto& e : events)
            if (e.kind == kind && (other.empty() || e.other == other)) ++n;
        return n;
    }
    void OnTriggerEnter(engine::Collider* c) override { Add("TriggerEnter", c); }
    void OnTriggerStay(engine::Collider* c) override { Add("TriggerStay", c); }
    void OnTriggerExit(engine::Collider* c) override { Add("TriggerExit", c); }
    void OnCollisionEnter(const engine::Collision& c) override {
        lastEnter = c;
        Add("CollisionEnter", c.collider);
    }
    void OnCollisionStay(const engine::Collision& c) override { Add("CollisionStay", c.collider); }
    void OnCollisionExit(const engine::Collision& c) override { Add("CollisionExit", c.collider); }

private:
    void Add(const char* kind, engine::Collider* c) { events.push_back({kind, c ? c->gameObject()->name() : "<null>"}); }
};

class PhysicsFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::PhysicsSettings::ResetToDefaults();
        ASSERT_TRUE(engine::PhysicsSettings::Load());
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::PhysicsSettings::ResetToDefaults();
    }

    // One frame that takes exactly one physics step of 0.02 s.
    void StepPhysics(int steps = 1) {
        for (int i = 0; i < steps; ++i) Step(1, 0.02);
    }

    engine::GameObject* Box(const std::string& name, engine::Vector3 pos, engine::Vector3 size, float mass = 0,
                            engine::Transform* parent = nullptr) {
        engine::GameObject* go = Make(name, parent);
        go->transform()->SetPosition(pos);
        go->AddComponent<engine::BoxCollider>()->size = size;
        if (mass > 0) go->AddComponent<engine::Rigidbody>()->mass = mass;
        return go;
    }
    engine::GameObject* Ground(float halfSize = 50) {
        return Box("Ground", {0, -0.5f, 0}, {2 * halfSize, 1, 2 * halfSize});
    }
    engine::GameObject* Sphere(const std::string& name, engine::Vector3 pos, float radius, float mass = 0) {
        engine::GameObject* go = Make(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<engine::SphereCollider>()->radius = radius;
        if (mass > 0) go->AddComponent<engine::Rigidbody>()->mass = mass;
        return go;
    }
};

}  // namespace test
