// Starts the navigation module with the run: crowd and bake settings from content, and the crowd
// system in the frame loop (agents also add it on first use, so code-built test scenes work).
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCrowdSettings.h"
#include "engine/navigation/backend/CrowdSystem.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/FrameLoop.h"

namespace engine::navbackend {
namespace {

class NavigationModule : public EngineModule {
public:
    const char* ModuleName() const override { return "navigation"; }
    int InstallOrder() const override { return 70; }
    bool Install(const EngineConfig&) override {
        NavMesh::SetCrowdSettings(NavMeshCrowdSettings::LoadFromContent());
        FrameLoop::AddSystem(&CrowdSystem::Instance());
        return true;
    }
    void Shutdown() override {
        NavMesh::RemoveAllNavMeshData();
        FrameLoop::RemoveSystem(&CrowdSystem::Instance());
    }
};

NavigationModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace
}  // namespace engine::navbackend
