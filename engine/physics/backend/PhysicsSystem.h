#pragma once
// The physics module's place in the frame: one simulation step per fixed step, and a scene
// unload that drops the world. Registered by the module at start-up, or by the world itself
// when the first body or collider appears (tests that run without the application).
#include "engine/scene/EngineSystem.h"

namespace engine::physics_detail {

class PhysicsSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "physics"; }
    int Priority() const override { return 400; }
    void PhysicsStep(float dt) override;
    void SceneUnloading(Scene& scene) override;

    static void EnsureRegistered();
};

}  // namespace engine::physics_detail
