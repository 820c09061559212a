#pragma once
// The run as a whole: how it was started, whether it should stop, and where the real time of
// each frame comes from. Engine modules install themselves through ModuleRegistry (see
// EngineModule.h); the app's main loop asks Application for the next frame's real time.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace engine {

struct EngineConfig {
    bool headless = false;          // no window, no audio device, fixed frame time
    uint32_t seed = 1;
    std::string dataDir;            // preference store folder ("" = the user's data folder)
    int windowWidth = 1280;         // px
    int windowHeight = 720;         // px
    bool fullscreen = false;
    std::string screenshotPath;     // render offscreen and write a PNG at the end ("" = none)
    double headlessFrameSeconds = 1.0 / 60.0;
    std::map<std::string, std::string> options;  // module-specific settings by name
};

class Application {
public:
    static const EngineConfig& config() { return config_; }
    static void SetConfig(EngineConfig c) { config_ = std::move(c); }
    static bool isHeadless() { return config_.headless; }

    // Set by the platform module once a window is open.
    static bool hasWindow() { return hasWindow_; }
    static void SetHasWindow(bool v) { hasWindow_ = v; }

    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }

    // Real seconds the next frame will take. The platform module replaces the default fixed
    // step with the measured, paced frame time of a windowed run.
    using FrameClock = std::function<double()>;
    static void SetFrameClock(FrameClock clock) { clock_ = std::move(clock); }
    static double NextFrameSeconds() { return clock_ ? clock_() : config_.headlessFrameSeconds; }

private:
    static inline EngineConfig config_{};
    static inline bool quitRequested_ = false;
    static inline bool hasWindow_ = false;
    static inline FrameClock clock_{};
};

}  // namespace engine
