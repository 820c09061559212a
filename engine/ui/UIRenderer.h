#pragma once
// The user interface's part of frame phase 8. World canvases draw inside each camera's 3D pass
// (a camera pass hook), against that camera's depth and through its view, so a bar behind a wall
// is hidden and bars stay when another camera takes over. Screen canvases draw after every camera,
// over everything, by sortingOrder. Each pass is one draw list of batches (one per run of the
// same atlas and projection), in hierarchy order inside a canvas. The lists are built on the CPU,
// so headless tests can read exactly what would be drawn; they are built only when a backend
// will draw them or someone asks.
#include "engine/render/CameraPassHook.h"
#include "engine/scene/EngineSystem.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Camera;
class UIRenderBackend;

class UIRenderer final : public EngineSystem, public CameraPassHook {
public:
    static UIRenderer& Get();
    static void Install();
    static void Uninstall();

    // The screen canvases.
    static void BuildDrawList(UIDrawList& out);
    // The world canvases as `camera` sees them: those on a layer in its culling mask, through its
    // view and projection.
    static void BuildWorldDrawList(const Camera& camera, UIDrawList& out);

    void SetBackend(UIRenderBackend* backend) { backend_ = backend; }
    bool hasBackend() const { return backend_ != nullptr; }
    const UIDrawList& lastDrawList() const { return list_; }

    const char* SystemName() const override { return "ui.render"; }
    int Priority() const override { return 100; }  // after the scene renderer (0)
    void Render() override;
    void DrawInCamera(const Camera& camera, int sceneWidth, int sceneHeight) override;

private:
    template <class Select>
    static void BuildOnce(UIDrawList& out, const Camera* camera, Select&& select);
    UIRenderBackend* backend_ = nullptr;
    UIDrawList list_;
    UIDrawList worldList_;
};

}  // namespace engine
