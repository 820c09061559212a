// Starts the user interface with the run: the event system in phase 1, the batched pass in
// phase 8, and the GL batch renderer as soon as the renderer has a GPU device (the window's
// context or the offscreen one). Headless runs build nothing they do not draw.
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/backend/GLUIRenderer.h"

namespace engine {
namespace {

// Attaches the GL renderer before the cameras draw once a device exists, and lets go of it
// when the device goes.
class UIBackendAttach final : public EngineSystem {
public:
    const char* SystemName() const override { return "ui.backend"; }
    // Before the scene renderer (0): world canvases draw inside its camera passes.
    int Priority() const override { return -1; }
    void Render() override {
        if (Renderer::hasDevice() && !gl_ && !failed_) {
            gl_ = std::make_unique<GLUIRenderer>();
            if (!gl_->ok()) gl_.reset(), failed_ = true;
            UIRenderer::Get().SetBackend(gl_.get());
        } else if (!Renderer::hasDevice() && gl_) {
            UIRenderer::Get().SetBackend(nullptr);
            (void)gl_.release();  // its context is gone with the device; nothing left to free
        }
    }
    void Detach() {
        UIRenderer::Get().SetBackend(nullptr);
        gl_.reset();
        failed_ = false;
    }

private:
    std::unique_ptr<GLUIRenderer> gl_;
    bool failed_ = false;
};

class UIModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "ui"; }
    int InstallOrder() const override { return 85; }  // after render (80), before the platform
    bool Install(const EngineConfig&) override {
        EventSystem::Install();
        UIRenderer::Install();
        FrameLoop::AddSystem(&attach_);
        return true;
    }
    void Shutdown() override {
        FrameLoop::RemoveSystem(&attach_);
        attach_.Detach();
        UIRenderer::Uninstall();
        EventSystem::Uninstall();
    }

private:
    UIBackendAttach attach_;
};

UIModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace
}  // namespace engine
