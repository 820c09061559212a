// Starts the platform with the run. Headless and screenshot runs get no window: the screen keeps
// the configured size, addresses are only logged. Windowed runs open the window, hand its
// OpenGL context to the renderer, pace frames and pump events in phase 1.
#include "engine/core/Log.h"
#include "engine/input/backend/SdlInputBridge.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Window.h"
#include "engine/render/Display.h"
#include "engine/render/Renderer.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

class PlatformModule final : public EngineModule, public EngineSystem {
public:
    const char* ModuleName() const override { return "platform"; }
    int InstallOrder() const override { return 100; }
    const char* SystemName() const override { return "platform"; }
    // First in phase 1: events reach listeners before their own systems run.
    int Priority() const override { return -1000; }

    bool Install(const EngineConfig& config) override {
        if (auto it = config.options.find("internetReachability"); it != config.options.end()) {
            auto r = Reachability::Parse(it->second);
            if (!r) {
                Diag::Error("platform: option internetReachability='" + it->second + "' is not none, carrier or lan");
                return false;
            }
            Reachability::SetOverride(r);
        }
        windowed_ = !config.headless && config.screenshotPath.empty();
        if (!windowed_) {
            UrlOpener::SetLauncher([](const std::vector<std::string>& argv) {
                Diag::Info("OpenURL: " + argv.back() + " (no window in this run: not opened)");
                return true;
            });
            return true;
        }
        WindowSettings ws;
        ws.width = config.windowWidth;
        ws.height = config.windowHeight;
        ws.fullscreen = config.fullscreen;
        std::string error;
        if (!Window::Open(ws, error)) {
            Diag::Error("platform: cannot open the window: " + error);
            return false;
        }
        if (!Renderer::AttachCurrentContext(error)) {
            Diag::Error("platform: the window's OpenGL context cannot be used: " + error);
            Window::Close();
            return false;
        }
        Diag::Info(std::string("platform: window ") + std::to_string(Window::width()) + "x" +
                   std::to_string(Window::height()) + ", " + Renderer::deviceName());
        Screen::SetFullScreen(config.fullscreen);
        Application::SetHasWindow(true);
        Application::SetFrameClock([this] { return pacer_.NextFrame(Time::targetFrameRate(), PlatformEvents::paused()); });
        // Keys, pointers, touches and pads reach the input module from the same pump.
        inputListener_ = PlatformEvents::AddListener([](const void* e) { FeedSdlEvent(e); });
        FrameLoop::AddSystem(this);
        FrameLoop::AddSystem(&present_);
        return true;
    }

    void Shutdown() override {
        if (!windowed_) return;
        FrameLoop::RemoveSystem(this);
        FrameLoop::RemoveSystem(&present_);
        PlatformEvents::RemoveListener(inputListener_);
        CloseSdlGameControllers();
        Application::SetFrameClock(nullptr);
        Application::SetHasWindow(false);
        Renderer::Shutdown();
        Window::Close();
        windowed_ = false;
    }

    void PlatformEvents() override {
        Window::PumpEvents();
        UrlOpener::ReapChildren();
    }

private:
    // Shows the frame after everything in phase 8 (cameras, then the UI) has drawn.
    class Present final : public EngineSystem {
    public:
        const char* SystemName() const override { return "platform present"; }
        int Priority() const override { return 10000; }
        void Render() override {
            Renderer::PresentToWindow(Window::width(), Window::height());
            Window::Swap(Time::targetFrameRate() <= 0);
        }
    };

    bool windowed_ = false;
    int inputListener_ = 0;
    FramePacer pacer_;
    Present present_;
};

PlatformModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace
}  // namespace engine
