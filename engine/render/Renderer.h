#pragma once
// The render service: owns the GPU backend (none when headless), draws every enabled camera in
// the render phase, and keeps the counts of the last frame. Without a backend the components
// still keep their state and cameras still compute; nothing is drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CameraPassHook.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Renderer {
public:
    static bool hasDevice() { return device_ != nullptr; }
    static RenderDevice* device() { return device_.get(); }
    static const char* deviceName() { return device_ ? device_->name() : "null"; }

    // A GPU backend over the OpenGL (or OpenGL ES) context current on this thread; the platform
    // module calls this once its window's context is made.
    static bool AttachCurrentContext(std::string& error);
    // An offscreen OpenGL context of its own (EGL, no display needed), output of the given size.
    // Set BRAWLER_GLES=1 to ask for OpenGL ES 3.0 instead of OpenGL 3.3 core.
    static bool StartOffscreen(int width, int height, std::string& error);
    static bool isOffscreen() { return offscreen_; }
    static void Shutdown();

    // Frame phase 8: all enabled cameras by depth.
    static void RenderFrame();
    static void PresentToWindow(int width, int height);
    static const RenderStats& lastStats() { return stats_; }
    // Drawn in every camera's pass after the scene (see CameraPassHook.h). Adding twice adds once.
    static void AddCameraPassHook(CameraPassHook* hook);
    static void RemoveCameraPassHook(CameraPassHook* hook);

private:
    static inline std::vector<CameraPassHook*> hooks_{};
    static inline std::unique_ptr<RenderDevice> device_{};
    static inline bool offscreen_ = false;
    static inline RenderStats stats_{};
};

}  // namespace engine
