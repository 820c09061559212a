// Starts the render service with the run: the quality table, the screen size, and for
// `--screenshot` runs an offscreen GPU context; then draws every frame in phase 8.
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"

namespace engine {
namespace {

class RenderModule final : public EngineModule, public EngineSystem {
public:
    const char* ModuleName() const override { return "render"; }
    int InstallOrder() const override { return 80; }
    const char* SystemName() const override { return "render"; }
    int Priority() const override { return 0; }

    bool Install(const EngineConfig& config) override {
        Display::SetOutputSize(config.windowWidth, config.windowHeight);
        QualitySettings::LoadTable("quality.json");
        if (!config.screenshotPath.empty()) {
            std::string error;
            if (!Renderer::StartOffscreen(config.windowWidth, config.windowHeight, error)) {
                Diag::Error("render: cannot render offscreen for '" + config.screenshotPath + "': " + error);
                return false;
            }
            Diag::Info(std::string("render: offscreen ") + Renderer::deviceName() + ", " +
                       std::to_string(config.windowWidth) + "x" + std::to_string(config.windowHeight));
        }
        FrameLoop::AddSystem(this);
        // Far skeletons are posed less often; "far" is measured from the camera the player sees through.
        AnimationSystem::Get().SetViewer([](Vector3& eye) {
            const Camera* cam = Camera::main();
            if (!cam) return false;
            eye = cam->transform()->position();
            return true;
        });
        return true;
    }
    void Shutdown() override {
        AnimationSystem::Get().SetViewer(nullptr);
        FrameLoop::RemoveSystem(this);
        Renderer::Shutdown();
    }
    void Render() override { Renderer::RenderFrame(); }
    void SceneLoaded(Scene&) override { QualitySettings::ApplyPendingExpensiveChanges(); }
};

RenderModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace
}  // namespace engine
