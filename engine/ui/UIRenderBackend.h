#pragma once
// Draws a finished user-interface draw list on a GPU. The GL backend lives in engine/ui/backend
// and is attached by the ui module when the renderer has a device.
namespace engine {

class UIDrawList;

class UIRenderBackend {
public:
    virtual ~UIRenderBackend() = default;
    // Into the framebuffer bound now, which is outputWidth x outputHeight pixels, over everything.
    virtual void Draw(const UIDrawList& list, int outputWidth, int outputHeight) = 0;
    // Into the scene image bound now (width x height px), tested against its depth and leaving
    // the depth as it was: world canvases inside a camera's pass.
    virtual void DrawInScene(const UIDrawList& list, int width, int height) = 0;
};

}  // namespace engine
