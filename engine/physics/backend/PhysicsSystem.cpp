/*
 * Ties the simulation to the engine's module list and frame loop. A static module object registers
 * itself during static initialization; its install step loads the settings and then adds the one
 * frame-loop system. That system passes each fixed step to the world only if one exists, so
 * stepping never creates a world.
 */
#include "engine/physics/backend/PhysicsSystem.h"

#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/FrameLoop.h"

namespace engine::physics_detail {
namespace {

PhysicsSystem g_system;

class PhysicsModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "physics"; }
    int InstallOrder() const override { return 400; }
    bool Install(const EngineConfig&) override {
        PhysicsSettings::Load();
        PhysicsSystem::EnsureRegistered();
        return true;
    }
    void Shutdown() override {
        PhysicsWorld::Drop();
        FrameLoop::RemoveSystem(&g_system);
    }
};

PhysicsModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace

void PhysicsSystem::EnsureRegistered() { FrameLoop::AddSystem(&g_system); }

void PhysicsSystem::PhysicsStep(float dt) {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Step(dt);
}

void PhysicsSystem::SceneUnloading(Scene&) { PhysicsWorld::Drop(); }

}  // namespace engine::physics_detail
