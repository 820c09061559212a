#pragma once
// Draws a finished user-interface draw list on a GPU. The GL backend lives in engine/ui/backend
// and is attached by the ui module when the renderer has a device.
namespace engine {

class UIDrawList;

class UIRenderBackend {
public:
    virtual ~UIRenderBackend() = default;
    // Into the framebuffer bound now, which is outputWidth x outputHeight pixels.
    virtual void Draw(const UIDrawList& list, int outputWidth, int outputHeight) = 0;
};

}  // namespace engine
