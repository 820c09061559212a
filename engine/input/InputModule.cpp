// Starts the input module: loads the map from content and puts the input step into the frame.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

class InputSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "input"; }
    int Priority() const override { return Input::kEventsPriority; }
    void PlatformEvents() override { InputState::Get().RunFrame(Time::unscaledDeltaTime()); }
    void EndOfFrame() override { InputState::Get().EndFrame(); }
    // Keys held when the app goes to the background never see their release.
    void ApplicationPause(bool paused) override {
        if (paused) {
            InputEvent e;
            e.type = InputEvent::Type::FocusLost;
            InputState::Get().Enqueue(e);
        }
    }
};

class InputModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "input"; }
    int InstallOrder() const override { return 30; }
    bool Install(const EngineConfig& config) override {
        // A missing or broken map is reported and leaves named input silent; raw keys, mouse and
        // touches still work, so the run goes on.
        auto it = config.options.find("input.map");
        Input::LoadMap(it != config.options.end() ? it->second : "input.json");
        if (auto m = config.options.find("input.mouseAsTouch"); m != config.options.end())
            Input::SetMouseAsTouch(m->second == "1" || m->second == "true");
        FrameLoop::AddSystem(&system_);
        return true;
    }
    void Shutdown() override {
        FrameLoop::RemoveSystem(&system_);
        Input::ResetState();
    }

private:
    InputSystem system_;
};

InputModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace
}  // namespace engine
