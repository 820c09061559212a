/*
 * Holds the GPU device and drives each frame through it. The device is made over the current
 * context, or an offscreen context is started first and then attached to in the same way.
 * RenderFrame sorts the cameras, fills one shared queue for each in turn, has the device draw it,
 * runs the hooks and sums the counts.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/backend/GLDevice.h"
#include "engine/render/backend/OffscreenContext.h"

namespace engine {

bool Renderer::AttachCurrentContext(std::string& error) {
    auto dev = CreateGLDevice(error);
    if (!dev) return false;
    device_ = std::move(dev);
    offscreen_ = false;
    return true;
}

bool Renderer::StartOffscreen(int width, int height, std::string& error) {
    const char* gles = std::getenv("BRAWLER_GLES");
    bool wantGles = gles && std::string(gles) == "1";
    if (!OffscreenContext::Start(wantGles, error)) return false;
    Display::SetOutputSize(width, height);
    if (!AttachCurrentContext(error)) {
        OffscreenContext::Stop();
        return false;
    }
    // AttachCurrentContext clears offscreen_, so the flag is set only after it has succeeded.
    offscreen_ = true;
    return true;
}

void Renderer::Shutdown() {
    // The device goes first: destroying it makes GL calls that still need the context.
    device_.reset();
    if (offscreen_) OffscreenContext::Stop();
    offscreen_ = false;
    stats_ = {};
}

void Renderer::RenderFrame() {
    stats_ = {};
    if (!device_) return;
    std::vector<Camera*> cams = Camera::allCameras();
    // Stable, so cameras of equal depth keep the order of the camera list.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    static RenderQueue queue;
    device_->BeginFrame();
    for (const Camera* cam : cams) {
        queue.Build(*cam, MeshRenderer::all(), QualitySettings::current(), Light::main(), Decal::all());
        // DrawCamera adds its own counts to a copy, since the queue is passed as const.
        RenderStats s = queue.stats;
        device_->DrawCamera(*cam, queue, s);
        if (!hooks_.empty()) {
            int w = 0, h = 0;
            device_->BindSceneTarget(w, h);
            // A hook may add or remove hooks (the interface attaching its backend): walk a copy.
            const std::vector<CameraPassHook*> hooks = hooks_;
            for (CameraPassHook* hook : hooks) hook->DrawInCamera(*cam, w, h);
        }
        stats_.Add(s);
    }
    device_->EndFrame();
}

void Renderer::AddCameraPassHook(CameraPassHook* hook) {
    if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void Renderer::RemoveCameraPassHook(CameraPassHook* hook) { std::erase(hooks_, hook); }

void Renderer::PresentToWindow(int width, int height) {
    if (device_) device_->PresentToWindow(width, height);
}

}  // namespace engine
