#pragma once
// What the renderer needs from a GPU backend. The frame: BeginFrame, DrawCamera per camera
// (lowest depth first), EndFrame (scene image scaled into the output image). The output image
// stays readable until the next BeginFrame, for screenshots.
#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class RenderQueue;
struct RenderStats;

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual const char* name() const = 0;
    virtual void BeginFrame() = 0;
    // Draws what the queue holds plus the camera's sky, particles; adds its draw calls to stats.
    virtual void DrawCamera(const Camera& camera, const RenderQueue& queue, RenderStats& stats) = 0;
    virtual void EndFrame() = 0;
    // Binds the scene image (with the depth of the camera drawn last) for more drawing; its size
    // in px. Between DrawCamera calls only.
    virtual void BindSceneTarget(int& width, int& height) = 0;
    // The output image, RGBA8, top row first.
    virtual bool ReadOutput(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Shows the output image in the current window's framebuffer of the given size (px).
    virtual void PresentToWindow(int width, int height) = 0;
};

}  // namespace engine
